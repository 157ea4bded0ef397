#include "editor/picker/glyph_source_picker.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "editor/glyph_editor_session.h"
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

std::vector<std::string> GlyphSourcePicker::candidates() const {
  std::vector<std::string> out;
  for (const auto& section : font.characterSections()) {
    for (const auto& character : section.characters) {
      if (character == target) continue;
      // An exact key, as stored: no canonical matching here.
      const auto found = std::find_if(font.glyphs.begin(), font.glyphs.end(), [&](const auto& entry) { return entry.first == character; });
      if (found == font.glyphs.end() || !isDrawn(found->second)) continue;
      out.push_back(character);
    }
  }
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

constexpr int tileColumns = 5;
constexpr int tileSpacing = 10;
constexpr int previewHeight = 76;

QPushButton* makeTile(const GlyphSourcePicker& picker, const std::string& character, QWidget* parent) {
  auto* tile = new QPushButton(parent);
  tile->setFlat(true);
  tile->setCursor(Qt::PointingHandCursor);
  tile->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
  tile->setAccessibleName(QString::fromStdString(picker.title + ": ") + keyText(character));
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* panel = new InkPanel(10, tile);
  auto* preview = new PixelTextPreviewWidget(PixelTextPreview{picker.font, character, 400, RenderColor{1, 1, 1, 1}}, panel);
  preview->setAttribute(Qt::WA_TransparentForMouseEvents);
  preview->setContentsMargins(10, 10, 10, 10);
  panel->setContent(preview);
  panel->setFixedHeight(previewHeight);
  panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(panel);

  auto* caption = plainLabel(keyText(character), tile);
  caption->setFont(studioFont(12, QFont::Medium));
  caption->setAlignment(Qt::AlignHCenter);
  followShade(caption, StudioForeground::secondary);
  caption->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(caption);
  tile->setMinimumHeight(previewHeight + 6 + caption->sizeHint().height());
  return tile;
}

}  // namespace

GlyphSourcePickerView::GlyphSourcePickerView(GlyphSourcePicker picker, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), picker_(std::move(picker)), dismiss_(std::move(dismiss)) {
  setFixedSize(GlyphSourcePicker::sheetWidth, GlyphSourcePicker::sheetHeight);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);

  auto* content = new QWidget(scroll);
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(20, 20, 20, 20);
  stack->setSpacing(18);
  auto* intro = plainLabel(QString::fromStdString(picker_.introText()), content);
  intro->setWordWrap(true);
  intro->setFont(studioFont(15));
  followShade(intro, StudioForeground::secondary);
  stack->addWidget(intro);

  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(tileSpacing);
  grid->setVerticalSpacing(tileSpacing);
  for (int c = 0; c < tileColumns; ++c) grid->setColumnStretch(c, 1);
  int index = 0;
  for (const std::string& character : picker_.candidates()) {
    QPushButton* tile = makeTile(picker_, character, content);
    grid->addWidget(tile, index / tileColumns, index % tileColumns);
    connect(tile, &QPushButton::clicked, this, [this, character] {
      // The sheet goes first; the caller's action may present another sheet.
      auto onPick = picker_.onPick;
      auto dismiss = dismiss_;
      if (dismiss) dismiss();
      if (onPick) onPick(character);
    });
    tiles_.push_back(tile);
    ++index;
  }
  stack->addLayout(grid);
  stack->addStretch(1);
  scroll->setWidget(content);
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
