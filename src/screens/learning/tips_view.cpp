/*
 * Shows the field guide sheet: a stack of two pages, the scrolling overview and a holder for the
 * guide being read. `path_` decides which one is seen, and guide cards, the Back button and the
 * guide named at start all change it through setPath, which builds a new page for the last guide
 * in the path or returns to the overview. The constructor lays out everything except the example
 * fonts, which are loaded after the first show. Tiles come from callbacks given to the grids, so
 * the lists those callbacks index must stay in place. `added_` holds the names of the examples
 * added during this visit and decides the state of their buttons.
 */
#include "screens/learning/tips_view.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "library/font_store.h"
#include "model/example_alphabets.h"
#include "render_widgets/text_view_widgets.h"
#include "screens/learning/lazy_grid.h"
#include "screens/learning/learning_widgets.h"
#include "ui/accessible_role.h"
#include "ui/focus_heard.h"
#include "ui/focus_ring.h"
#include "ui/live_shade.h"
#include "ui/studio_fill.h"
#include "ui/studio_style.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

using namespace learning_ui;

namespace {

// Title and note share their bottom edge although their sizes differ, and the stretch between them
// pushes the note to the far side. Wrapping is turned off for both because text() turns it on.
QWidget* sectionHeading(const QString& title, const QString& note, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  QLabel* titleLabel = text(title, 20, QFont::DemiBold, row, Shade::primary, 1, -0.25);
  titleLabel->setWordWrap(false);
  layout->addWidget(titleLabel, 0, Qt::AlignBottom);
  layout->addStretch(1);
  QLabel* noteLabel = text(note, 12, QFont::Normal, row, Shade::secondary);
  noteLabel->setWordWrap(false);
  layout->addWidget(noteLabel, 0, Qt::AlignBottom);
  return row;
}

// The labels inside a card leave every click to the card.
void passClicks(QWidget* card) {
  // This reaches only the children that exist at the time of the call, so it has to come after the
  // card's contents are complete.
  for (QWidget* child : card->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The button has no text of its own; a layout inside it holds the visible content. What a click
// does is left to guideGrid, which connects it.
QPushButton* guideCardButton(const Tutorial& guide, QWidget* parent) {
  auto* card = new QPushButton(parent);
  card->setObjectName(QString::fromStdString(guide.key));
  // The card shows its texts in labels of its own: the button says them.
  card->setAccessibleName(QString::fromStdString(guide.title));
  card->setAccessibleDescription(QString::fromStdString(guide.summary));
  setFocusRingRadius(card, 14);
  auto* style = new PressableChipStyle;
  // A widget does not take ownership of the style it is given, so the style is made a child of the
  // card and goes when the card goes.
  style->setParent(card);
  card->setStyle(style);
  card->setFlat(true);
  auto* outer = new QVBoxLayout(card);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* surface = new RoundedPanel(StudioColor::panel, {}, 14, true, card);
  outer->addWidget(surface);
  auto* row = new QHBoxLayout(surface);
  row->setContentsMargins(18, 18, 18, 18);
  row->setSpacing(16);
  const QColor accent = studioColor(StudioColor::accent, parent->palette());
  QColor disc = accent;
  disc.setAlphaF(0.08f);
  // A radius of 19 on a 38 × 38 panel makes a full circle.
  auto* iconDisc = new RoundedPanel(std::nullopt, disc, 19, false, surface);
  iconDisc->setFixedSize(38, 38);
  auto* discLayout = new QVBoxLayout(iconDisc);
  discLayout->setContentsMargins(0, 0, 0, 0);
  discLayout->addWidget(symbol(guide.symbol, QSize(38, 38), 17, shadeOf(StudioColor::accent), iconDisc));
  row->addWidget(iconDisc, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(5);
  column->addWidget(text(QString::fromStdString(guide.title), 15, QFont::DemiBold, surface));
  QLabel* summary = text(QString::fromStdString(guide.summary), 12, QFont::Normal, surface, Shade::secondary);
  // Room for two lines and 2 spare pixels: a line spacing of 15 gives a limit of 32. The label's
  // font must be set before this, as text() does, for the metrics to be the right ones.
  summary->setMaximumHeight(summary->fontMetrics().lineSpacing() * 2 + 2);
  column->addWidget(summary);
  // The stretch pushes the "Open guide" line to the bottom of a tall card, and the fixed 4 after
  // it keeps a gap when there is no height to spare.
  column->addStretch(1);
  column->addSpacing(4);
  auto* open = new QHBoxLayout;
  open->setSpacing(4);
  QLabel* openText = text(QStringLiteral("Open guide"), 10, QFont::DemiBold, surface, Shade::accent);
  openText->setWordWrap(false);
  open->addWidget(openText);
  open->addWidget(symbol("arrow.up.right", QSize(10, 10), 10, shadeOf(StudioColor::accent), surface));
  open->addStretch(1);
  column->addLayout(open);
  row->addLayout(column, 1);
  card->setMinimumHeight(138);
  passClicks(card);
  return card;
}

// A tip is only read, so its tile is a plain panel and not a button. The fixed symbol frame starts
// the text of each tile at 16 + 30 + 14 = 60 from the left, however wide the symbol is.
QWidget* tipTile(const QuickTip& tip, QWidget* parent) {
  auto* tile = new RoundedPanel(StudioColor::panel, {}, 14, true, parent);
  tile->setMinimumHeight(104);
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(14);
  row->addWidget(symbol(tip.symbol, QSize(30, 22), 16, shadeOf(StudioForeground::secondary), tile, Qt::AlignHCenter | Qt::AlignTop), 0,
                 Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(6);
  column->addWidget(text(QString::fromStdString(tip.title), 14, QFont::DemiBold, tile));
  column->addWidget(text(QString::fromStdString(tip.text), 12, QFont::Normal, tile, Shade::secondary));
  column->addStretch(1);
  row->addLayout(column, 1);
  return tile;
}

}  // namespace

// The order matters: `stack_` must exist before makeOverview and makeGuideHolder, which create
// their pages in it, and the page that makeOverview returns is what the header, hero and sections
// are built on. The start key is only stored here; showEvent has it acted on later.
TipsView::TipsView(FontStore& store, std::optional<std::string> startAt, std::function<void()> close, QWidget* parent)
    : QWidget(parent), store_(store), startAt_(std::move(startAt)), close_(std::move(close)) {
  setWindowTitle(QStringLiteral("Kadrill field guide"));
  setFixedSize(960, 760);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  outer->addWidget(stack_);
  // This is the page inside the scroll area, not `overview_` itself, so what is added to its
  // column scrolls while the close button stays where it is.
  QWidget* page = makeOverview();
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(makeHeader(page));
  column->addLayout(makeHero(page));
  column->addLayout(makeSections(page));
  column->addStretch(1);
  stack_->addWidget(makeGuideHolder());
  stack_->setCurrentWidget(overview_);
}

// The overview: a scrolling page with the close button over its top trailing corner. Returns the
// page.
QWidget* TipsView::makeOverview() {
  overview_ = new StudioFill(StudioColor::background, stack_);
  auto* overviewLayout = new QGridLayout(overview_);
  overviewLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(overview_);
  // The page the arrows and Page Down scroll, read as the page it is rather than as a filler.
  setAccessibleRole(scroll, QAccessible::Document);
  scroll->setAccessibleName(QStringLiteral("Field guide"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  overviewLayout->addWidget(scroll, 0, 0);
  auto* closeButton = new SheetCloseButton([this] { this->close(); }, overview_);
  closeButton->setObjectName(QStringLiteral("close"));
  // The button shares cell 0, 0 with the scroll area. It was created after it under the same
  // parent, so it lies on top.
  overviewLayout->addWidget(closeButton, 0, 0, Qt::AlignTop | Qt::AlignRight);
  stack_->addWidget(overview_);
  auto* page = new StudioFill(StudioColor::background, scroll);
  scroll->setWidget(page);
  return page;
}

// The titles and the count of guides and examples.
QLayout* TipsView::makeHeader(QWidget* page) {
  auto* header = new QHBoxLayout;
  header->setContentsMargins(30, 28, 30, 22);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(5);
  titles->addWidget(text(QStringLiteral("KADRILL FIELD GUIDE"), 10, QFont::Bold, page, Shade::accent, 1, 1.5));
  titles->addWidget(text(QStringLiteral("Learn by making"), 30, QFont::DemiBold, page, Shade::primary, 1, -0.7));
  header->addLayout(titles);
  header->addStretch(1);
  // The examples are not loaded yet, so the line starts with a count of 0, and loadExamples writes
  // it again with the real number.
  countLine_ = text(QString::fromStdString(Learning::countLine(Tutorial::guideCount(), 0)), 10, QFont::Medium, page, Shade::secondary);
  QFont mono = countLine_->font();
  mono.setFamily(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  countLine_->setFont(mono);
  countLine_->setWordWrap(false);
  header->addWidget(countLine_, 0, Qt::AlignBottom);
  return header;
}

// The hero stays near-black under any palette, so its texts and its symbol are white at different
// opacities instead of following the palette.
QLayout* TipsView::makeHero(QWidget* page) {
  auto* heroRow = new QHBoxLayout;
  heroRow->setContentsMargins(30, 0, 30, 0);
  auto* hero = new RoundedPanel(std::nullopt, nearBlack(), 18, false, page);
  hero->setMinimumHeight(220);
  auto* heroLayout = new QHBoxLayout(hero);
  heroLayout->setContentsMargins(26, 26, 26, 26);
  heroLayout->setSpacing(28);
  auto* heroText = new QVBoxLayout;
  heroText->setSpacing(14);
  heroText->addStretch(1);
  heroText->addWidget(text(QStringLiteral("DRAW / TEST / REFINE"), 10, QFont::Bold, hero, Shade::white, 0.58, 1.4));
  heroText->addWidget(text(QStringLiteral("Build a typeface\nthat holds together."), 37, QFont::DemiBold, hero, Shade::white, 1, -1));
  QLabel* blurb = text(QStringLiteral("Short studio exercises, editable examples and practical notes for designing on a grid."), 14,
                       QFont::Normal, hero, Shade::white, 0.62);
  blurb->setMaximumWidth(440);
  heroText->addWidget(blurb);
  // The stretch factor gives the text the free width, which leaves the symbol at the bottom right
  // corner.
  heroLayout->addLayout(heroText, 1);
  heroLayout->addSpacing(12);
  QColor badge = Qt::white;
  badge.setAlphaF(0.72f);
  heroLayout->addWidget(symbol("character.book.closed.fill", QSize(60, 60), 50, fixedShade(badge), hero), 0,
                        Qt::AlignBottom | Qt::AlignRight);
  heroRow->addWidget(hero);
  return heroRow;
}

// The guides, the example fonts and the tips, each grid under its heading.
QLayout* TipsView::makeSections(QWidget* page) {
  auto* sections = new QVBoxLayout;
  sections->setContentsMargins(30, 30, 30, 30);
  sections->setSpacing(34);
  // Each block keeps its heading 18 above its grid, while the blocks and dividers stand 34 apart
  // in the outer layout. The references captured here are used only during this call.
  const auto section = [&](const QString& title, const QString& note, QWidget* gridHost) {
    auto* block = new QVBoxLayout;
    block->setSpacing(18);
    block->addWidget(sectionHeading(title, note, page));
    block->addWidget(gridHost);
    sections->addLayout(block);
  };
  const auto divider = [&] {
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(128,128,128,60); border: none;"));
    sections->addWidget(line);
  };
  // The grids are kept as members because guideCard later looks up a card by its position in them;
  // each must keep the list it was filled from.
  starterGrid_ = guideGrid(Tutorial::starterGuides(), page);
  deepDiveGrid_ = guideGrid(Tutorial::deepDiveGuides(), page);
  section(QStringLiteral("For starters"), QStringLiteral("Start here — in this order"), starterGrid_);
  section(QStringLiteral("Deep dive"), QStringLiteral("Once your first font stands"), deepDiveGrid_);
  divider();
  // Tiles fill their cells, so the tiles of a row share the row's height.
  examplesGrid_ = new LazyGrid(3, 190, {}, page);
  // The grid has no entries at this point; loadExamples sets them after the first show.
  section(QStringLiteral("Example typefaces"), QStringLiteral("Add a working system, then take it apart"), examplesGrid_);
  divider();
  tipsGrid_ = new LazyGrid(2, 120, {}, page);
  // The callback can run long after this method has returned. It needs no capture, since the table
  // of tips lives for the whole run.
  tipsGrid_->setEntries(QuickTip::all().size(), [](std::size_t index, QWidget* parent) { return tipTile(QuickTip::all()[index], parent); });
  section(QStringLiteral("Field notes"), QStringLiteral("Small decisions that improve every glyph"), tipsGrid_);
  return sections;
}

// A grid of guide cards that builds a row of cards once the row comes into view.
LazyGrid* TipsView::guideGrid(const std::vector<Tutorial>& guides, QWidget* page) {
  auto* grid = new LazyGrid(2, 138, Qt::AlignTop, page);
  // `list` points at the caller's vector, which the callback reads whenever a card is built. That
  // holds for the two guide tables, which last for the whole run; a temporary vector passed here
  // would leave the pointer dangling.
  grid->setEntries(guides.size(), [this, list = &guides](std::size_t index, QWidget* parent) {
    QPushButton* card = guideCardButton((*list)[index], parent);
    connect(card, &QPushButton::clicked, this, [this, guide = (*list)[index]] {
      // The path is copied, extended and handed over whole, because setPath still needs the old
      // `path_` to know which guide is being left.
      std::vector<Tutorial> next = path_;
      next.push_back(guide);
      setPath(std::move(next));
    });
    return card;
  });
  return grid;
}

// The guide on top: the tutorial page under a bar with the way back.
QWidget* TipsView::makeGuideHolder() {
  // The holder starts with the bar alone. setPath adds the current guide page to this layout,
  // below the bar, and removes it again.
  guideHolder_ = new StudioFill(StudioColor::background, stack_);
  auto* guideLayout = new QVBoxLayout(guideHolder_);
  guideLayout->setContentsMargins(0, 0, 0, 0);
  guideLayout->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(16, 12, 16, 0);
  back_ = new QPushButton(QStringLiteral("Back"), guideHolder_);
  auto* backStyle = new StudioControlStyle(false, QMargins(12, 0, 12, 0), 28);
  backStyle->setParent(back_);
  back_->setStyle(backStyle);
  followIcon(back_, "chevron.left", StudioForeground::primary);
  connect(back_, &QPushButton::clicked, this, [this] {
    std::vector<Tutorial> next = path_;
    // Taking the last element off an empty vector is undefined, hence the check. From a path of
    // one guide this leaves an empty path, which brings back the overview.
    if (!next.empty()) next.pop_back();
    setPath(std::move(next));
  });
  bar->addWidget(back_);
  bar->addStretch(1);
  guideLayout->addLayout(bar);
  return guideHolder_;
}

void TipsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (tasksQueued_) return;
  // Set before the work is queued, so that hiding and showing the sheet again does not queue it
  // twice. The timer is tied to this view and does nothing if the view is destroyed first.
  tasksQueued_ = true;
  // After the first display: the examples are built, and the guide named at start is opened.
  // This runs once per presentation, so the way back from a guide opened by key is the overview.
  QTimer::singleShot(0, this, [this] {
    loadExamples();
    openStartGuide();
  });
}

// "Add" until the example is added, then "Added", disabled; a screen reader hears which example
// each of the twelve buttons adds ("Add Kadrill Stencil").
void TipsView::showAdded(QPushButton* button, bool done) {
  const QString verb = done ? QStringLiteral("Added") : QStringLiteral("Add");
  button->setText(verb);
  // The example's name comes from the object name, so that must be set before this method is
  // called.
  button->setAccessibleName(verb + QLatin1Char(' ') + button->objectName());
  button->setEnabled(!done);
}

QWidget* TipsView::exampleTile(const PixelFontDocument& example, QWidget* parent) {
  auto* tile = new RoundedPanel(StudioColor::panel, {}, 14, true, parent);
  auto* tileColumn = new QVBoxLayout(tile);
  tileColumn->setContentsMargins(0, 0, 0, 0);
  tileColumn->setSpacing(0);
  auto* sample = new RoundedPanel(std::nullopt, nearBlack(), 0, false, tile);
  // The sample has square corners of its own and is clipped to the tile's radius of 14; the two
  // numbers have to stay equal.
  sample->setParentCornerRadius(14);
  sample->setMinimumHeight(112);
  auto* sampleLayout = new QVBoxLayout(sample);
  sampleLayout->setContentsMargins(18, 18, 18, 18);
  sampleLayout->addWidget(new PixelTextPreviewWidget(PixelTextPreview{.font = example,
                                                                      .text = "Aa",
                                                                      .weight = 400,
                                                                      .color = RenderColor{.red = 1, .green = 1, .blue = 1, .alpha = 1},
                                                                      .alignment = HorizontalAlignment::leading},
                                                     sample));
  tileColumn->addWidget(sample);
  auto* info = new QHBoxLayout;
  info->setContentsMargins(14, 14, 14, 14);
  auto* names = new QVBoxLayout;
  names->setSpacing(3);
  names->addWidget(text(QString::fromStdString(example.name), 14, QFont::DemiBold, tile));
  QLabel* subtitle = text(QString::fromStdString(Learning::exampleSubtitle(example.name)), 10, QFont::Normal, tile, Shade::secondary);
  subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
  names->addWidget(subtitle);
  info->addLayout(names, 1);
  // The card asks the page's record of this visit, never the library.
  const bool done = added_.contains(example.name);
  auto* add = new QPushButton(tile);
  add->setObjectName(QString::fromStdString(example.name));
  showAdded(add, done);
  // The button keeps the name rather than a reference to the document and looks it up in
  // `examples_` on each click. The first match is added; with no match the click does nothing.
  connect(add, &QPushButton::clicked, this, [this, name = example.name] {
    for (const PixelFontDocument& candidate : examples_) {
      if (candidate.name == name) return addExample(candidate);
    }
  });
  info->addWidget(add, 0, Qt::AlignTop);
  tileColumn->addLayout(info);
  return tile;
}

// Once the list is filled, further calls return at once. `examples_` must be filled before
// setEntries, because the callback reads it by index, and its order must not change afterwards,
// since addButton relies on the same positions.
void TipsView::loadExamples() {
  if (!examples_.empty()) return;
  examples_ = ExampleAlphabets::fonts();
  examplesGrid_->setEntries(examples_.size(), [this](std::size_t index, QWidget* parent) { return exampleTile(examples_[index], parent); });
  countLine_->setText(QString::fromStdString(Learning::countLine(Tutorial::guideCount(), examples_.size())));
}

// Without a key, or with one that no guide has, the overview simply stays. Otherwise the path
// holds just this guide, so one step back leads to the overview.
void TipsView::openStartGuide() {
  if (!startAt_) return;
  if (const Tutorial* guide = Tutorial::byKey(*startAt_)) setPath({*guide});
}

void TipsView::setPath(std::vector<Tutorial> path) {
  // Read before `path_` is replaced: this is the guide whose card gets the keyboard when the
  // overview returns. The key is copied, so it outlives the old path.
  const std::optional<std::string> left = path_.empty() ? std::nullopt : std::optional(path_.back().key);
  path_ = std::move(path);
  // The keyboard stays in the sheet: hiding the page it is on would hand it on along the window's
  // chain, beneath the sheet (the library's gallery, the editor's canvas), before it came back.
  // It waits on the view, unheard, while the pages change, and is then heard once where it lands:
  // on the way back of a guide, or on the card of the guide just left.
  const bool keyboardHere = isAncestorOf(QApplication::focusWidget());
  {
    // The silence lasts until the end of this block, so the setFocus after the block is the one
    // that is heard.
    const UnheardFocus quiet;
    if (keyboardHere) setFocus(Qt::OtherFocusReason);
    if (guidePage_) {
      // The old page disappears at once, but its deletion waits for the event loop. Clearing the
      // pointer keeps the next call from touching a page that is about to go.
      guidePage_->hide();
      guidePage_->deleteLater();
      guidePage_ = nullptr;
    }
    if (path_.empty()) {
      stack_->setCurrentWidget(overview_);
    } else {
      // Only the last guide of the path is shown, on a page built anew each time, so a guide
      // opened again starts at its top.
      guidePage_ = new TutorialDetailView(path_.back(), guideHolder_);
      guideHolder_->layout()->addWidget(guidePage_);
      stack_->setCurrentWidget(guideHolder_);
    }
  }
  if (!keyboardHere) return;
  // Going from an empty path to "grid" puts the keyboard on Back, and returning puts it on the
  // card "grid". If that card is not found, the keyboard stays on the view itself, where it was
  // parked above.
  QWidget* target = path_.empty() ? (left ? guideCard(*left) : nullptr) : back_;
  if (target) target->setFocus(Qt::OtherFocusReason);
}

// The name is recorded before the refresh, because the refresh reads `added_` to decide which
// buttons become "Added".
void TipsView::addExample(const PixelFontDocument& example) {
  store_.addImportedFont(example);
  added_.insert(example.name);
  refreshAddButtons();
}

void TipsView::refreshAddButtons() {
  // Finds only the buttons of tiles built so far, and treats each push button in the grid as an
  // add button whose object name is the example's name.
  for (QPushButton* button : examplesGrid_->findChildren<QPushButton*>()) {
    showAdded(button, added_.contains(button->objectName().toStdString()));
  }
}

// Hides QWidget::close for calls made through this class: it runs the function given at
// construction and leaves the closing itself to it. An empty function is skipped, as calling it
// would throw.
void TipsView::close() {
  if (close_) close_();
}

// The position in `examples_` is also the tile's index in the grid. The result is null for an
// unknown name, before the examples are loaded, and when the grid returns no tile for that index.
QPushButton* TipsView::addButton(const std::string& name) const {
  for (std::size_t index = 0; index < examples_.size(); ++index) {
    if (examples_[index].name != name) continue;
    QWidget* tile = examplesGrid_->card(index);
    return tile ? tile->findChild<QPushButton*>(QString::fromStdString(name)) : nullptr;
  }
  return nullptr;
}

QPushButton* TipsView::guideCard(const std::string& key) const {
  // Each grid is paired with the table it was filled from, so an index means the same guide in
  // both. The starter group is searched first, as in Tutorial::byKey.
  for (auto [grid, guides] : {std::pair{starterGrid_, &Tutorial::starterGuides()}, std::pair{deepDiveGrid_, &Tutorial::deepDiveGuides()}}) {
    for (std::size_t index = 0; index < guides->size(); ++index) {
      // The cast turns a missing card into null, so a caller must check the result, as setPath
      // does.
      if ((*guides)[index].key == key) return qobject_cast<QPushButton*>(grid->card(index));
    }
  }
  return nullptr;
}

}  // namespace kadrill

#include "moc_tips_view.cpp"
