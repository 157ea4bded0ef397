/*
 * Edits the font's palette and shows it as rows that are reused from one document to the next. The
 * functions at the top change the document through writeOperation and find entries by id; the
 * view's buttons call them and then wrote_, after which the owner is expected to pass the new font
 * to showDocument. Changing a colour takes a detour through the ColourProvider, whose callback may
 * find the view or the entry gone. Slots shown to the user count from 1, while palette indexes
 * count from 0.
 */
#include "screens/font_settings/palette_section.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "screens/font_settings/section_parts.h"
#include "ui/accessibility_hidden.h"
#include "ui/announcement.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace font_settings {

namespace {

std::uint8_t byteOf(double component) {
  // Zero and below leave before the cast, because converting a negative or NaN value to an
  // unsigned byte is undefined. Above that, 0.5 becomes 127.5 and rounds to 128, and 1.4 is capped
  // to 255.
  if (!(component > 0)) return 0;  // also NaN
  return static_cast<std::uint8_t>(std::round(std::min(component, 1.0) * 255));
}

// Returns end() when no entry has the id, so callers test for that before they use the result. The
// iterator is good only until the palette is next changed.
std::vector<PixelColor>::iterator entryWithId(std::vector<PixelColor>& palette, const Uuid& id) {
  return std::find_if(palette.begin(), palette.end(), [&](const PixelColor& c) { return c.id == id; });
}

class ColourDialogProvider final : public ColourProvider {
 public:
  explicit ColourDialogProvider(QWidget* parent) : parent_(parent) {}
  // getColor blocks until the dialog closes, so picked runs before this call returns. Events are
  // still handled in the meantime, which is why the caller's callback has to cope with changes
  // made while the dialog was open.
  void pickColour(const ColourComponents& current, std::function<void(std::optional<ColourComponents>)> picked) override {
    const QColor initial = QColor::fromRgbF(static_cast<float>(current.red), static_cast<float>(current.green),
                                            static_cast<float>(current.blue), static_cast<float>(current.alpha));
    // Without an opacity control: what is picked here is opaque, whatever the well showed.
    const QColor chosen = QColorDialog::getColor(initial, parent_, QString(), {});
    if (!chosen.isValid()) return;  // cancelled
    std::optional<ColourComponents> components = componentsOf(chosen);
    if (components) components->alpha = 1;
    picked(components);
  }

 private:
  QPointer<QWidget> parent_;
};

}  // namespace

const std::vector<PixelColor>& paletteCandidates() {
  static const std::vector<PixelColor> candidates = [] {
    std::vector<PixelColor> colours = PixelColor::defaultPalette();
    // The parse result is dereferenced without a test, so each string in this list has to be a
    // valid colour. The list is built once, on first use, and its order is the order in which
    // colours are offered.
    for (const char* hex : {"#FFCC00", "#34C759", "#AF52DE", "#FF9500", "#00C7BE", "#8E8E93"})
      colours.push_back(*PixelColor::parseHex(hex));
    return colours;
  }();
  return candidates;
}

PixelColor nextColour(const PixelFontDocument& font) {
  // The length of the palette alone picks the candidate: with 3 entries it is the one at index 3,
  // and past the end of the list the choice starts over. After a removal this can offer a colour
  // the palette already contains.
  const PixelColor& candidate = paletteCandidates()[font.palette.size() % paletteCandidates().size()];
  // Built from the components instead of copied, since a copy would carry the shared candidate's
  // id and two added entries could then not be told apart.
  return PixelColor(candidate.red, candidate.green, candidate.blue, candidate.alpha);
}

// showDocument enables the add button by this. At 8 entries, or more in a palette from a file, it
// is false.
bool canAddColour(const PixelFontDocument& font) { return font.palette.size() < paletteLimit; }

void addColour(const FontBinding& font) {
  // nextColour sees the palette before the push: with 2 entries it takes the candidate at index 2,
  // and the new entry becomes slot 3.
  writeOperation(font, [](PixelFontDocument& d) { d.palette.push_back(nextColour(d)); });
}

void removeColour(const FontBinding& font, const Uuid& id) {
  writeOperation(font, [&](PixelFontDocument& d) {
    // An id that is no longer in the palette leaves it unchanged, so a late press cannot remove a
    // neighbour.
    if (auto entry = entryWithId(d.palette, id); entry != d.palette.end()) d.palette.erase(entry);
  });
}

std::string slotLabel(std::int64_t slot) { return "Slot " + std::to_string(slot); }
std::string removeSlotName(std::int64_t slot) { return "Remove slot " + std::to_string(slot); }

// The two numbers in the last sentence are written out here and do not follow paletteLimit; a
// change to the limit has to be made in both places.
std::string paletteFooter() {
  return "Slot 0 is the text colour and lives outside the palette — it is not stored with the font, it is whatever colour the "
         "text is set in. The colours below start at slot 1, and that is the number the glyph editor paints with.\n\n"
         "Removing a colour does not renumber the drawing: pixels keep the slot they were painted with, and anything pointing "
         "past the end of the palette falls back to the text colour. Add the colour again and they come back.\n\n"
         "Up to " +
         std::to_string(8) + " palette colours, " + std::to_string(9) + " counting the text colour.";
}

ColourComponents slotColour(const PixelFontDocument& font, const Uuid& id) {
  for (const PixelColor& c : font.palette) {
    // Dividing by 255 is undone exactly by byteOf: 51 becomes 0.2 and comes back as 51, so
    // accepting an unchanged colour keeps its bytes.
    if (c.id == id) return {c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0};
  }
  return {0, 0, 0, 0};
}

PixelColor fromColor(const std::optional<ColourComponents>& picked) {
  if (!picked) return PixelColor(0, 0, 0, 255);
  return PixelColor(byteOf(picked->red), byteOf(picked->green), byteOf(picked->blue), byteOf(picked->alpha));
}

void setSlotColour(const FontBinding& font, const Uuid& id, const std::optional<ColourComponents>& picked) {
  writeOperation(font, [&](PixelFontDocument& d) {
    auto entry = entryWithId(d.palette, id);
    if (entry == d.palette.end()) return;
    PixelColor colour = fromColor(picked);
    // fromColor hands out a new id. Putting the old one back keeps the entry reachable for the row
    // that shows it and for a callback still holding that id.
    colour.id = id;
    *entry = colour;
  });
}

std::optional<ColourComponents> componentsOf(const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  // Extended-range colours keep components beyond 0…1; every other form is read as sRGB.
  const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
  return ColourComponents{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

std::shared_ptr<ColourProvider> colourDialogProvider(QWidget* parent) { return std::make_shared<ColourDialogProvider>(parent); }

}  // namespace font_settings

namespace fs = font_settings;

namespace {

// A 22 × 22 swatch with 5-point corners and a 1-point inner border in the separator colour; as a
// button it is a colour well.
class ColourSwatch final : public QAbstractButton {
 public:
  explicit ColourSwatch(QWidget* parent) : QAbstractButton(parent) { setFixedSize(22, 22); }
  void setColour(const QColor& colour) {
    colour_ = colour;
    update();
  }
  // The text colour of the current appearance instead of a colour of its own.
  void followText() { followsText_ = true; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset puts the middle of a 1-point border at 0.5, so it fills the outermost
    // pixels and is not cut in half by the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A well with keyboard focus shows it in the accent colour.
    painter.setPen(hasFocus() ? QPen(studioColor(StudioColor::accent, palette()), 2) : QPen(studioPrimary(palette(), 0.12), 1));
    // followsText_ takes precedence over colour_, and the text colour is looked up at each paint,
    // so it changes with the palette.
    painter.setBrush(followsText_ ? studioForeground(StudioForeground::primary, palette()) : colour_);
    painter.drawRoundedRect(box, 5, 5);
  }

 private:
  QColor colour_ = Qt::transparent;
  bool followsText_ = false;
};

}  // namespace

PaletteSectionView::PaletteSectionView(FontBinding font, std::function<void()> wrote, QWidget* parent)
    : QWidget(parent), font_(std::move(font)), wrote_(std::move(wrote)), provider_(fs::colourDialogProvider(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  textColourRow_ = new QWidget(this);
  auto* textLine = new QHBoxLayout(textColourRow_);
  textLine->setContentsMargins(0, 2, 0, 2);
  auto* swatch = new ColourSwatch(textColourRow_);
  swatch->followText();
  // The swatch class is a button, so mouse and keyboard focus both have to be turned off for it to
  // act as a plain picture.
  swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
  swatch->setFocusPolicy(Qt::NoFocus);
  // Only a picture of the text colour: the words beside it say what it is, and it does nothing.
  hideFromAccessibility(swatch);
  auto* words = new QVBoxLayout;
  words->setSpacing(1);
  words->addWidget(plainLabel(QStringLiteral("Slot 0 · Text colour"), textColourRow_));
  auto* note = sectionLabel(QStringLiteral("Whatever colour the text is set in — adapts to light and dark."), TextStyle::caption2, true,
                            textColourRow_);
  note->setWordWrap(true);
  words->addWidget(note);
  textLine->addWidget(swatch);
  textLine->addLayout(words, 1);
  column->addWidget(textColourRow_);

  rowsBox_ = new QWidget(this);
  auto* rows = new QVBoxLayout(rowsBox_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(4);
  column->addWidget(rowsBox_);

  add_ = new QPushButton(QStringLiteral("Add colour"), this);
  connect(add_, &QPushButton::clicked, this, [this] {
    // The length is compared before and after, so an addition that did not reach the document is
    // not announced. The new entry is last, which makes its slot equal to the new length: going
    // from 2 to 3 entries says "Slot 3 added".
    const std::size_t before = font_.get().palette.size();
    fs::addColour(font_);
    wrote_();
    // The new row is all that shows of it: a screen reader hears which slot it took.
    if (const std::size_t now = font_.get().palette.size(); now > before)
      announce(this, QString::fromStdString(fs::slotLabel(static_cast<std::int64_t>(now))) + QStringLiteral(" added"));
  });
  column->addWidget(add_, 0, Qt::AlignLeft);
  // Comes last because it fills rowsBox_ and sets the state of add_, which both have to exist.
  showDocument(font_.get());
}

PaletteSectionView::SlotRow& PaletteSectionView::makeRow() {
  // The row lives on the heap because the button handlers below keep its address; entries held
  // directly in rows_ would move when the vector grows.
  auto row = std::make_unique<SlotRow>();
  SlotRow* made = row.get();
  row->widget = new QWidget(rowsBox_);
  auto* line = new QHBoxLayout(row->widget);
  line->setContentsMargins(0, 0, 0, 0);
  row->well = new ColourSwatch(row->widget);
  row->well->setCursor(Qt::PointingHandCursor);
  row->slot = plainLabel(row->widget);
  row->hex = sectionLabel(QString(), TextStyle::callout, true, row->widget);
  QFont mono = row->hex->font();
  mono.setFamily(QStringLiteral("monospace"));
  // The hint lets Qt choose another fixed-width font where no family has the name above, so the
  // hex values still line up.
  mono.setStyleHint(QFont::Monospace);
  row->hex->setFont(mono);
  row->remove = new QToolButton(row->widget);
  row->remove->setAutoRaise(true);
  row->remove->setMinimumSize(44, 34);
  followIcon(row->remove, "minus.circle.fill", StudioForeground::secondary);
  line->addWidget(row->well);
  line->addWidget(row->slot);
  line->addStretch(1);
  line->addWidget(row->hex);
  line->addWidget(row->remove);
  // Each press acts on the entry the row shows at that moment, found by its id.
  connect(row->well, &QAbstractButton::clicked, this, [this, made] { pick(made->id); });
  connect(row->remove, &QToolButton::clicked, this, [this, made] {
    fs::removeColour(font_, made->id);
    wrote_();
  });
  rowsBox_->layout()->addWidget(row->widget);
  rows_.push_back(std::move(row));
  return *made;
}

void PaletteSectionView::pick(const Uuid& id) {
  // setColourProvider accepts an empty pointer, and a press on a well then does nothing.
  if (!provider_) return;
  QPointer<PaletteSectionView> self(this);
  // The id arrives as a reference into a row, and showDocument may give that row another entry
  // while the dialog is open. The callback therefore keeps its own copy, and a QPointer that turns
  // null if the view is destroyed.
  provider_->pickColour(fs::slotColour(font_.get(), id), [self, id](std::optional<fs::ColourComponents> picked) {
    if (!self) return;
    fs::setSlotColour(self->font_, id, picked);
    self->wrote_();
    // Back from the dialog the keyboard is on the well again, which shows the colour only: the
    // choice is said, as the slot and the colour it now holds.
    const std::vector<PixelColor>& palette = self->font_.get().palette;
    // The palette is searched again after the write, as the entry may have moved or vanished
    // meanwhile. One found at index 2 is announced as slot 3 with its stored hex value; one that
    // is gone is not announced.
    for (std::size_t index = 0; index < palette.size(); ++index)
      if (palette[index].id == id)
        announce(self, QString::fromStdString(fs::slotLabel(static_cast<std::int64_t>(index) + 1) + " \u00B7 " + palette[index].hexString()));
  });
}

void PaletteSectionView::showDocument(const PixelFontDocument& font) {
  while (rows_.size() < font.palette.size()) makeRow();
  // Rows are matched to entries by position and take over their ids. With 5 rows and 3 entries,
  // the last two rows are hidden and kept for later. When the first of three entries is removed,
  // the first row shows what was the second entry, and its buttons act on that one from then on.
  shown_ = font.palette.size();
  for (std::size_t index = 0; index < rows_.size(); ++index) {
    SlotRow& row = *rows_[index];
    row.widget->setVisible(index < shown_);
    if (index >= shown_) continue;
    const PixelColor& entry = font.palette[index];
    const auto slot = static_cast<std::int64_t>(index) + 1;
    row.id = entry.id;
    // The cast relies on makeRow, which creates each well as a ColourSwatch; another kind of
    // button there would make it undefined.
    static_cast<ColourSwatch*>(row.well)->setColour(QColor(entry.red, entry.green, entry.blue, entry.alpha));
    row.well->setAccessibleName(QString::fromStdString(fs::slotLabel(slot)));
    // Its colour, as the hex beside it shows it.
    row.well->setAccessibleDescription(QString::fromStdString(entry.hexString()));
    row.slot->setText(QString::fromStdString(fs::slotLabel(slot)));
    row.hex->setText(QString::fromStdString(entry.hexString()));
    const QString remove = QString::fromStdString(fs::removeSlotName(slot));
    row.remove->setAccessibleName(remove);
    row.remove->setToolTip(remove);
  }
  add_->setEnabled(fs::canAddColour(font));
}

// The pointers remain owned by the view and stay valid as long as it lives, but the next
// showDocument may give the same rows other entries or hide them.
std::vector<const PaletteSectionView::SlotRow*> PaletteSectionView::shownRows() const {
  std::vector<const SlotRow*> shown;
  for (std::size_t index = 0; index < shown_; ++index) shown.push_back(rows_[index].get());
  return shown;
}

}  // namespace kadrill

#include "moc_palette_section.cpp"
