#include "editor/picker/glyph_source_picker.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>

#include "editor/glyph_editor_session.h"
#include "model/character_sections_memo.h"
#include "render_widgets/text_view_widgets.h"
#include "ui/key_text.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/text_styles.h"

namespace kadrill {

bool GlyphSourcePicker::isDrawn(const PixelGrid& grid) {
  if (!grid.paths.empty()) return true;
  const std::uint64_t mask = grid.rowMask();
  for (const std::uint64_t row : grid.rows)
    if ((row & mask) != 0) return true;
  return false;
}

struct GlyphSourcePicker::DrawnPlaces {
  static constexpr std::size_t span = 1024;  // characters' indices per run

  // Run k: the places in [k × span, (k + 1) × span), ascending.
  std::vector<std::shared_ptr<std::vector<std::uint32_t>>> runs;
  std::vector<std::size_t> ends;  // how many places the runs up to each hold

  std::size_t size() const { return ends.empty() ? 0 : ends.back(); }
  // The place at the index.
  std::uint32_t operator[](std::size_t index) const {
    const auto run = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), index) - ends.begin());
    return (*runs[run])[index - (run == 0 ? 0 : ends[run - 1])];
  }
  // How many places come before the place.
  std::size_t rank(std::uint32_t place) const {
    const std::size_t run = place / span;
    if (run >= runs.size()) return size();
    const std::vector<std::uint32_t>& in = *runs[run];
    return (run == 0 ? 0 : ends[run - 1]) + static_cast<std::size_t>(std::lower_bound(in.begin(), in.end(), place) - in.begin());
  }
  bool contains(std::uint32_t place) const {
    const std::size_t run = place / span;
    return run < runs.size() && std::binary_search(runs[run]->begin(), runs[run]->end(), place);
  }
  void countEnds() {
    ends.resize(runs.size());
    std::size_t total = 0;
    for (std::size_t run = 0; run < runs.size(); ++run) ends[run] = total += runs[run]->size();
  }
};

namespace {

using DrawnPlaces = GlyphSourcePicker::DrawnPlaces;

// The drawn letters of one font state: the keys exactly as stored, a section character counting
// as drawn only when a glyph is stored under that very text (no canonical matching here), placed
// as the sections place them (CharacterSections::forEachListedKey). A character is drawn when its
// first place is among the places.
struct DrawnLetters {
  TextKeyedMap<PixelGrid> glyphs;  // what they were counted from
  std::shared_ptr<const CharacterSections> sections;
  // The characters that stand earlier too, as (first place, place), ascending: the sections'.
  std::shared_ptr<const std::vector<std::pair<std::uint32_t, std::uint32_t>>> repeats;
  std::shared_ptr<const DrawnPlaces> places;  // every character whose first place is drawn, in order

  bool drawn(std::size_t first) const { return places->contains(static_cast<std::uint32_t>(first)); }
  // The places that share the first place `first`: itself and its repeats.
  template <typename Visit>
  void forEachPlaceOf(std::size_t first, Visit visit) const {
    visit(first);
    const auto key = static_cast<std::uint32_t>(first);
    for (auto at = std::lower_bound(repeats->begin(), repeats->end(), std::pair<std::uint32_t, std::uint32_t>(key, 0));
         at != repeats->end() && at->first == key; ++at)
      visit(at->second);
  }
};

std::shared_ptr<const DrawnLetters> countDrawn(const PixelFontDocument& font, std::shared_ptr<const CharacterSections> sections) {
  auto made = std::make_shared<DrawnLetters>();
  made->glyphs = font.glyphs;
  const CharacterList& characters = sections->characters();
  std::vector<bool> drawn(characters.size(), false);
  sections->forEachListedKey(font.glyphs, [&](std::size_t at, const PixelGrid& grid) {
    if (GlyphSourcePicker::isDrawn(grid)) drawn[at] = true;
  });
  auto repeats = std::make_shared<std::vector<std::pair<std::uint32_t, std::uint32_t>>>();
  auto places = std::make_shared<DrawnPlaces>();
  places->runs.resize((characters.size() + DrawnPlaces::span - 1) / DrawnPlaces::span);
  for (auto& run : places->runs) run = std::make_shared<std::vector<std::uint32_t>>();
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const std::size_t first = sections->firstPosition(i);
    if (first != i) repeats->emplace_back(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(i));
    if (drawn[first]) places->runs[i / DrawnPlaces::span]->push_back(static_cast<std::uint32_t>(i));
  }
  std::sort(repeats->begin(), repeats->end());
  places->countEnds();
  made->repeats = std::move(repeats);
  made->places = std::move(places);
  made->sections = std::move(sections);
  return made;
}

// The drawn letters carried from `before` to the font by the glyphs that differ, when the font
// lists the same characters and few glyphs differ; else nothing. Only the runs of places an edit
// touches are copied.
std::shared_ptr<const DrawnLetters> carryDrawn(const DrawnLetters& before, const PixelFontDocument& font,
                                               const std::shared_ptr<const CharacterSections>& sections) {
  if (&before.sections->characters() != &sections->characters()) return nullptr;
  auto made = std::make_shared<DrawnLetters>(before);
  made->glyphs = font.glyphs;
  made->sections = sections;
  if (before.glyphs.sharesStorageWith(font.glyphs)) return made;
  auto places = std::make_shared<DrawnPlaces>(*before.places);
  std::vector<bool> copied(places->runs.size(), false);
  // Marks the character stored under exactly `key` drawn or not, with every place it stands at.
  const auto mark = [&](const std::string& key, bool drawn) {
    const std::optional<std::size_t> at = sections->position(key);
    if (!at || places->contains(static_cast<std::uint32_t>(*at)) == drawn) return;
    made->forEachPlaceOf(*at, [&](std::size_t place) {
      const auto value = static_cast<std::uint32_t>(place);
      const std::size_t run = place / DrawnPlaces::span;
      if (!copied[run]) {
        places->runs[run] = std::make_shared<std::vector<std::uint32_t>>(*places->runs[run]);
        copied[run] = true;
      }
      std::vector<std::uint32_t>& in = *places->runs[run];
      const auto where = std::lower_bound(in.begin(), in.end(), value);
      if (drawn)
        in.insert(where, value);
      else
        in.erase(where);
    });
  };
  constexpr std::size_t limit = 4096;  // past a few chunks' worth, counting afresh costs no more
  const bool carried = TextKeyedMap<PixelGrid>::forEachDifference(before.glyphs, font.glyphs, limit, [&](const auto* was, const auto* is) {
    // A key stored anew in other bytes (canonically the same) leaves the old bytes undrawn.
    if (was && (!is || was->first != is->first)) mark(was->first, false);
    if (is) mark(is->first, GlyphSourcePicker::isDrawn(is->second));
  });
  if (!carried) return nullptr;
  places->countEnds();
  made->places = std::move(places);
  return made;
}

// The drawn letters of the latest font asked about, shared by the threads that ask.
class DrawnShelf {
 public:
  static DrawnShelf& shared() {
    static DrawnShelf shelf;
    return shelf;
  }

  std::shared_ptr<const DrawnLetters> of(const PixelFontDocument& font) {
    std::shared_ptr<const CharacterSections> sections = CharacterSections::of(font);
    std::shared_ptr<const DrawnLetters> latest;
    {
      const std::lock_guard lock(mutex_);
      latest = latest_;
    }
    if (latest && latest->sections == sections && latest->glyphs.sharesStorageWith(font.glyphs)) return latest;
    // Counted outside the lock: the font's glyphs are a value of their own.
    std::shared_ptr<const DrawnLetters> made = latest ? carryDrawn(*latest, font, sections) : nullptr;
    if (!made) made = countDrawn(font, std::move(sections));
    const std::lock_guard lock(mutex_);
    latest_ = made;
    return made;
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<const DrawnLetters> latest_;
};

}  // namespace

GlyphSourcePicker::Offered GlyphSourcePicker::offered() const {
  const std::shared_ptr<const DrawnLetters> letters = DrawnShelf::shared().of(font);
  // The target's own places are passed over, however often the sections list it.
  std::vector<std::size_t> skipped;
  if (const std::optional<std::size_t> at = letters->sections->position(target); at && letters->drawn(*at)) {
    letters->forEachPlaceOf(*at, [&](std::size_t place) { skipped.push_back(letters->places->rank(static_cast<std::uint32_t>(place))); });
    std::sort(skipped.begin(), skipped.end());
  }
  return Offered(letters->sections, letters->places, std::move(skipped));
}

void GlyphSourcePicker::prepare(const PixelFontDocument& font) { DrawnShelf::shared().of(font); }

GlyphSourcePicker::Offered::Offered(std::shared_ptr<const CharacterSections> sections, std::shared_ptr<const DrawnPlaces> places,
                                    std::vector<std::size_t> skipped)
    : sections_(std::move(sections)), places_(std::move(places)), skipped_(std::move(skipped)) {}

std::size_t GlyphSourcePicker::Offered::size() const { return places_ ? places_->size() - skipped_.size() : 0; }

const std::string& GlyphSourcePicker::Offered::operator[](std::size_t index) const {
  std::size_t at = index;
  for (const std::size_t skip : skipped_) {
    if (skip > at) break;
    ++at;
  }
  return sections_->characters()[(*places_)[at]];
}

std::vector<std::string> GlyphSourcePicker::Offered::strings() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
  return out;
}

bool GlyphSourcePicker::hasOtherDrawnGlyph(const PixelFontDocument& font, const std::string& character) {
  for (const auto& [key, grid] : font.glyphs)
    if (key != character && isDrawn(grid)) return true;
  return false;
}

std::string GlyphSourcePicker::introText() const {
  if (intro) return *intro;
  return "Pick a letter to copy into \u201C" + target +
         "\u201D, then change what differs \u2014 an O becomes a C with one cut, a C becomes a G with one bar.";
}

namespace {

constexpr int pickerTileColumns = 5;
constexpr int pickerTileSpacing = 10;
constexpr int pickerPreviewHeight = 76;
constexpr int pickerMargin = 20;

QFont pickerCaptionFont() { return studioFont(12, QFont::Medium); }

// A tile is its preview and its caption: the button under them draws nothing of its own (the
// application's ring shows its focus). Painting nothing itself, it needs no style sheet, which
// each tile of a first opening would have parsed and polished anew.
class PickerTile final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace

GlyphSourcePickerView::GlyphSourcePickerView(GlyphSourcePicker picker, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), picker_(std::move(picker)), dismiss_(std::move(dismiss)), candidates_(picker_.offered()) {
  setFixedSize(GlyphSourcePicker::sheetWidth, GlyphSourcePicker::sheetHeight);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setAccessibleName(QStringLiteral("Letters"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll_);

  auto* content = new QWidget(scroll_);
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(pickerMargin, pickerMargin, pickerMargin, pickerMargin);
  stack->setSpacing(18);
  auto* intro = plainLabel(QString::fromStdString(picker_.introText()), content);
  intro->setWordWrap(true);
  intro->setFont(studioFont(15));
  followShade(intro, StudioForeground::secondary);
  stack->addWidget(intro);

  // Every tile has the same height: the preview, the gap and one line of caption.
  QLabel measure(QStringLiteral("A"));
  measure.setFont(pickerCaptionFont());
  tileHeight_ = pickerPreviewHeight + 6 + measure.sizeHint().height();
  const auto rows = static_cast<int>((candidates_.size() + pickerTileColumns - 1) / pickerTileColumns);
  grid_ = new QWidget(content);
  grid_->setFixedHeight(rows == 0 ? 0 : rows * tileHeight_ + (rows - 1) * pickerTileSpacing);
  grid_->installEventFilter(this);
  stack->addWidget(grid_);
  stack->addStretch(1);
  scroll_->setWidget(content);
  scroll_->viewport()->installEventFilter(this);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeTiles(); });
  placeTiles();
}

std::size_t GlyphSourcePickerView::candidateOfTile(std::size_t tile) const { return firstTile_ + tile; }

bool GlyphSourcePickerView::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == grid_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) ||
      (watched == scroll_->viewport() && event->type() == QEvent::Resize))
    placeTiles();
  return QWidget::eventFilter(watched, event);
}

QPushButton* GlyphSourcePickerView::makeTile(std::size_t candidate) {
  const std::string& character = candidates_[candidate];
  auto* tile = new PickerTile(grid_);
  tile->setFlat(true);
  tile->setCursor(Qt::PointingHandCursor);
  tile->setAccessibleName(QString::fromStdString(picker_.title + ": ") + keyText(character));
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* panel = new InkPanel(10, tile);
  auto* preview = new PixelTextPreviewWidget(PixelTextPreview{picker_.font, character, 400, RenderColor{1, 1, 1, 1}}, panel);
  preview->setAttribute(Qt::WA_TransparentForMouseEvents);
  preview->setContentsMargins(10, 10, 10, 10);
  panel->setContent(preview);
  panel->setFixedHeight(pickerPreviewHeight);
  panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(panel);

  auto* caption = plainLabel(keyText(character), tile);
  caption->setFont(pickerCaptionFont());
  caption->setAlignment(Qt::AlignHCenter);
  followShade(caption, StudioForeground::secondary);
  caption->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(caption);
  tile->setMinimumHeight(tileHeight_);
  connect(tile, &QPushButton::clicked, this, [this, character] {
    // The sheet goes first; the caller's action may present another sheet.
    auto onPick = picker_.onPick;
    auto dismiss = dismiss_;
    if (dismiss) dismiss();
    if (onPick) onPick(character);
  });
  return tile;
}

void GlyphSourcePickerView::placeTiles() {
  // Before the first layout the grid has no width yet: it will have the sheet's, less the margins
  // and the scroll bar that is always on.
  int width = grid_->width();
  if (!grid_->testAttribute(Qt::WA_Resized) && !scroll_->widget()->testAttribute(Qt::WA_Resized))
    width = GlyphSourcePicker::sheetWidth - 2 * pickerMargin - scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
  const int tileWidth = std::max(1, (width - (pickerTileColumns - 1) * pickerTileSpacing) / pickerTileColumns);
  const int pitch = tileHeight_ + pickerTileSpacing;

  // The rows in view, in the grid's coordinates.
  const int viewportHeight = scroll_->viewport()->testAttribute(Qt::WA_Resized) ? scroll_->viewport()->height() : height();
  const int top = scroll_->verticalScrollBar()->value() - grid_->y();
  const std::size_t rowCount = (candidates_.size() + pickerTileColumns - 1) / pickerTileColumns;
  const auto firstRow = static_cast<std::size_t>(std::max(0, top / pitch));
  const auto lastRow = std::min(rowCount, static_cast<std::size_t>(std::max(0, (top + viewportHeight - 1) / pitch + 1)));
  const std::size_t first = std::min(candidates_.size(), firstRow * pickerTileColumns);
  const std::size_t last = std::max(first, std::min(candidates_.size(), lastRow * pickerTileColumns));

  std::vector<QPushButton*> kept;
  kept.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) {
    QPushButton* tile = nullptr;
    if (i >= firstTile_ && i < firstTile_ + tiles_.size()) std::swap(tile, tiles_[i - firstTile_]);
    if (!tile) tile = makeTile(i);
    const auto row = static_cast<int>(i / pickerTileColumns);
    const auto column = static_cast<int>(i % pickerTileColumns);
    tile->setGeometry(column * (tileWidth + pickerTileSpacing), row * pitch, tileWidth, tileHeight_);
    tile->show();
    kept.push_back(tile);
  }
  for (QPushButton* gone : tiles_) delete gone;
  tiles_ = std::move(kept);
  firstTile_ = first;
}

SheetHost::Dismiss presentGlyphSourcePicker(SheetHost& host, GlyphSourcePicker picker, std::function<void()> onClosed) {
  const QString title = QString::fromStdString(picker.title);
  // The dismiss action exists only once the sheet is presented; the view reaches it through this.
  auto dismiss = std::make_shared<SheetHost::Dismiss>();
  auto* view = new GlyphSourcePickerView(std::move(picker), [dismiss] {
    if (*dismiss) (*dismiss)();
  });
  if (onClosed) {
    auto once = std::make_shared<std::function<void()>>(std::move(onClosed));
    QObject::connect(&host, &SheetHost::dismissed, view, [view, once](QWidget* sheet) {
      if (sheet != view || !*once) return;
      auto action = std::move(*once);
      *once = nullptr;
      action();
    });
  }
  SheetOptions options;
  options.title = title;
  options.onCancel = [dismiss] {
    if (*dismiss) (*dismiss)();
  };
  *dismiss = host.present(view, options);
  return *dismiss;
}

namespace {

GlyphSourcePicker pickerFor(const GlyphEditorSession& session, std::string title, std::optional<std::string> intro) {
  GlyphSourcePicker picker;
  picker.font = session.font();
  picker.target = session.state().character;
  picker.title = std::move(title);
  picker.intro = std::move(intro);
  return picker;
}

}  // namespace

SheetHost::Dismiss presentUnderlayPicker(SheetHost& host, GlyphEditorSession& session) {
  const std::string target = session.state().character;
  GlyphSourcePicker picker =
      pickerFor(session, "Underlay a letter",
                "Pick a letter to show faintly behind \u201C" + target +
                    "\u201D \u2014 an o under the e, to see how they relate while you draw. It stays out of the font.");
  QPointer<GlyphEditorSession> guard(&session);
  picker.onPick = [guard](const std::string& letter) {
    if (guard) guard->setUnderlay(letter);
  };
  return presentGlyphSourcePicker(host, std::move(picker), [guard] {
    if (guard) guard->setShowUnderlayPicker(false);
  });
}

SheetHost::Dismiss presentSourcePicker(SheetHost& host, GlyphEditorSession& session) {
  GlyphSourcePicker picker = pickerFor(session, "Start from another letter", std::nullopt);
  QPointer<GlyphEditorSession> guard(&session);
  picker.onPick = [guard](const std::string& letter) {
    if (guard) guard->startFromLetter(letter);
  };
  return presentGlyphSourcePicker(host, std::move(picker), [guard] {
    if (guard) guard->setShowSourcePicker(false);
  });
}

}  // namespace kadrill

#include "moc_glyph_source_picker.cpp"
