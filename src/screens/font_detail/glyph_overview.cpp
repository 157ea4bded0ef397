#include "screens/font_detail/glyph_overview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "model/character_key.h"
#include "platform/unicode.h"
#include "runtime/scheduler.h"
#include "screens/font_detail/font_detail_model.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/font_detail/font_detail_widgets.h"
#include "screens/font_detail/glyph_tile_grid.h"
#include "ui/announcement.h"
#include "ui/focus_ring.h"
#include "ui/live_shade.h"
#include "ui/qt_text.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/symbols.h"
#include "ui/tab_order.h"
#include "ui/text_styles.h"

namespace kadrill {

using namespace FontDetailWidgets;

GlyphOverview::GlyphOverview(FontDetailModel& model, Scheduler& background, const PixelFontDocument& shown, QScrollArea& scroll,
                             QWidget* column)
    : model_(model), background_(background), shown_(shown), scroll_(scroll) {
  sections_ = new QWidget(column);
  sectionsLayout_ = new QVBoxLayout(sections_);
  sectionsLayout_->setContentsMargins(0, 0, 0, 0);
  sectionsLayout_->setSpacing(16);
  addCard_ = buildAddCard();
}

GlyphOverview::~GlyphOverview() = default;

void GlyphOverview::refreshAddButton() { addButton_->setEnabled(model_.canAddCharacter()); }

QWidget* GlyphOverview::buildAddCard() {
  auto* card = new RoundedCard(
      14, [](const QPalette& palette) { return studioColor(StudioColor::panel, palette); },
      [](const QPalette& palette) { return studioPrimary(palette, 0.06); }, 0.5, nullptr);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(14);

  auto* header = new QHBoxLayout;
  header->setSpacing(20);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  texts->addWidget(makeLabel(QStringLiteral("Add characters"), studioFont(15, QFont::DemiBold), shadeOf(StudioForeground::primary), card));
  auto* explanation = makeLabel(QStringLiteral("Add one character, or choose a complete language set."), studioFont(TextStyle::callout),
                                shadeOf(StudioForeground::secondary), card);
  // Wrapped where the column is narrow (a small window with the inspector open), never widening it.
  explanation->setWordWrap(true);
  texts->addWidget(explanation);
  header->addLayout(texts, 1);
  header->addSpacing(24);
  header->addStretch(1);
  characterSetsButton_ = new QPushButton(QStringLiteral("Load Character sets"), card);
  followIcon(characterSetsButton_, "character.book.closed", shadeOf(QPalette::ButtonText));
  connect(characterSetsButton_, &QPushButton::clicked, this, [this] { model_.showCharacterSets(); });
  header->addWidget(characterSetsButton_);
  layout->addLayout(header);

  auto* fieldRow = new QHBoxLayout;
  fieldRow->setSpacing(8);
  characterField_ = new QLineEdit(card);
  characterField_->setPlaceholderText(QStringLiteral("Character, e.g. \u20AC"));
  characterField_->setAccessibleName(QStringLiteral("Character to add"));
  characterField_->setMaximumWidth(320);
  characterField_->setMinimumHeight(32);
  styleField(
      *characterField_, [](const QPalette& palette) { return palette.color(QPalette::Base); },
      [](const QPalette& palette) { return studioPrimary(palette, 0.10); }, 0.5, 10);
  connect(characterField_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.setNewCharacter(text.toStdString());
    addButton_->setEnabled(model_.canAddCharacter());
  });
  connect(characterField_, &QLineEdit::returnPressed, this, [this] { addCharacter(); });
  fieldRow->addWidget(characterField_, 1);
  addButton_ = new QPushButton(QStringLiteral("Add"), card);
  addButton_->setMinimumWidth(68);
  addButton_->setDefault(true);  // drawn as the card's prominent button
  addButton_->setEnabled(false);
  connect(addButton_, &QPushButton::clicked, this, [this] { addCharacter(); });
  fieldRow->addWidget(addButton_);
  fieldRow->addStretch(1);
  layout->addLayout(fieldRow);
  return card;
}

void GlyphOverview::addCharacter() {
  const std::optional<std::string> candidate = model_.characterCandidate();
  const int place = scroll_.verticalScrollBar()->value();
  if (!candidate || !model_.addCharacter()) return;
  // The keyboard stays in the field, and the new tile shows elsewhere on the page: it is said.
  announce(addButton_, QStringLiteral("\u201C") + toQString(Unicode::visibleKey(CharacterKey::normalized(*candidate))) +
                     QStringLiteral("\u201D added"));
  // The sections are laid out anew for the new tile, and the page's height passes through smaller
  // values on the way, which would pull it up. Once the layout has settled the page goes back to
  // where it was, then scrolls just far enough to show the new tile.
  QTimer::singleShot(0, this, [this, place, key = CharacterKey::normalized(*candidate)] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    scroll_.verticalScrollBar()->setValue(place);
    showTile(key);
    // The control that added it keeps the keyboard, and stays in view as the tile comes into it.
    if (QWidget* focus = QApplication::focusWidget(); focus && addCard_->isAncestorOf(focus)) bringIntoView(focus, focus->rect());
  });
}

void GlyphOverview::showTile(const std::string& key) {
  for (GlyphTileGrid* grid : grids_) {
    std::size_t index = 0;
    for (auto character = grid->characters().begin(); character != grid->characters().end(); ++character, ++index) {
      if (!Unicode::canonicallyEqual(*character, key)) continue;
      const QRect tile = grid->tileRect(index);
      const QPoint centre = grid->mapTo(scroll_.widget(), tile.center());
      scroll_.ensureVisible(centre.x(), centre.y(), tile.width() / 2 + 16, tile.height() / 2 + 16);
      return;
    }
  }
}

bool GlyphOverview::followSections(const PixelFontDocument& font, const std::function<void(GlyphTileGrid&)>& update) {
  // Before any tile is shown, sections that are not at hand cost a walk over every glyph of the
  // font: a large font's screen shows at once and its tiles when the background has made them.
  if (grids_.empty() && font.glyphs.size() >= FontDetailView::sectionsInBackgroundFrom && !CharacterSections::atHand(font)) {
    makeSectionsInBackground(font);
    return false;
  }
  const std::size_t builds = sectionsMemo_.builds();
  const std::shared_ptr<const CharacterSections> owner = sectionsMemo_.shared(font);
  const std::vector<PixelFontDocument::Section>& sections = owner->sections();
  if (!grids_.empty() && sectionsMemo_.builds() == builds) {
    for (GlyphTileGrid* grid : grids_) update(*grid);
    return false;
  }
  // A section shown already keeps its grid (and the thumbnails made in it); only a new or changed
  // section gets a grid of its own.
  std::vector<GlyphTileGrid*> grids;
  std::vector<std::string> titles;
  std::vector<bool> kept(grids_.size(), false);
  for (const PixelFontDocument::Section& section : sections) {
    GlyphTileGrid* grid = nullptr;
    for (std::size_t i = 0; i < grids_.size() && !grid; ++i) {
      if (kept[i] || sectionTitles_[i] != section.title || grids_[i]->characters() != section.characters) continue;
      kept[i] = true;
      grid = grids_[i];
      update(*grid);
    }
    if (!grid) grid = makeSectionGrid(section, owner, font);
    grids.push_back(grid);
    titles.push_back(section.title);
  }
  if (grids == grids_) return false;
  for (std::size_t i = 0; i < grids_.size(); ++i)
    if (!kept[i]) delete grids_[i]->parentWidget();
  // The blocks are laid out again in the new order; taking them out of the layout keeps them.
  while (QLayoutItem* item = sectionsLayout_->takeAt(0)) delete item;
  for (GlyphTileGrid* grid : grids) sectionsLayout_->addWidget(grid->parentWidget());
  grids_ = std::move(grids);
  sectionTitles_ = std::move(titles);
  // The grids are made after the card that follows them on the page: Tab goes down the sections
  // in their order, then to the card.
  std::vector<QWidget*> stops(grids_.begin(), grids_.end());
  for (QWidget* stop : tabStopsWithin(addCard_)) stops.push_back(stop);
  placeInTabOrder(sections_, stops);
  return true;
}

void GlyphOverview::makeSectionsInBackground(const PixelFontDocument& font) {
  // The card that follows the tiles comes with them, rather than showing where they will be.
  addCard_->hide();
  if (sectionsComing_) return;
  sectionsComing_ = true;
  background_.runInBackground(
      lifetime_, [font] { return CharacterSections::of(font); },
      [this]([[maybe_unused]] const BackgroundResult<std::shared_ptr<const CharacterSections>>& made) {
        sectionsComing_ = false;
        // `made` is held while the tiles are made: the shown font's sections are these unless
        // it gained or lost glyphs meanwhile (or could not be made), and then they are asked for
        // again.
        followSections(shown_, [this](GlyphTileGrid& grid) { grid.setFont(shown_); });
        if (!sectionsComing_) addCard_->show();
      });
}

namespace {
// The size of a section from which its tile index is made ahead, in the background.
constexpr std::size_t tileIndexAheadFrom = 2048;
}  // namespace

GlyphTileGrid* GlyphOverview::makeSectionGrid(const PixelFontDocument::Section& section,
                                              const std::shared_ptr<const CharacterSections>& owner, const PixelFontDocument& font) {
  auto* block = new QWidget;
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(
      makeLabel(QString::fromStdString(section.title), studioFont(13, QFont::DemiBold), shadeOf(StudioForeground::secondary), block));
  // The grid shows the section's characters where the font's sections hold them, uncopied.
  auto* grid = new GlyphTileGrid(std::shared_ptr<const CharacterList>(owner, &section.characters), block);
  grid->setAccessibleName(QString::fromStdString(section.title));
  grid->setFont(font);
  connect(grid, &GlyphTileGrid::tileActivated, this, [this](const std::string& character) { model_.openGlyph(character); });
  layout->addWidget(grid);
  // A change of glyphs finds its tiles through an index of the section's characters; for a large
  // section it is made off the main thread now, so that the first change (a restore, a Clear)
  // does not hash tens of thousands of characters on it.
  if (section.characters.size() >= tileIndexAheadFrom && !grid->hasTileIndex()) {
    background_.runInBackground(
        lifetime_, [characters = grid->sharedCharacters()] { return GlyphTileGrid::makeTileIndex(characters); },
        [grid = QPointer<GlyphTileGrid>(grid)](BackgroundResult<std::shared_ptr<const GlyphTileGrid::TileIndex>> made) {
          if (grid && made) grid->takeTileIndex(std::move(*made));
        });
  }
  return grid;
}

}  // namespace kadrill

#include "moc_glyph_overview.cpp"
