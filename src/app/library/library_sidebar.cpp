#include "app/library/library_sidebar.h"

#include <QBackingStore>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtWidgets/private/qlineedit_p.h>
#include <QtWidgets/private/qwidgetlinecontrol_p.h>
#include <algorithm>
#include <optional>

#include "app/library/font_list_views.h"
#include "app/library/library_banner_view.h"
#include "app/library/library_texts.h"
#include "app/library/library_window_model.h"
#include "app/library/sync_status_control.h"
#include "library/font_store.h"
#include "ui/accessibility_hidden.h"
#include "ui/activation_return.h"
#include "ui/focus_ring.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/studio_fill.h"
#include "ui/studio_style.h"
#include "ui/symbols.h"
#include "ui/tab_order.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

constexpr double searchBoxRadius = 9;

// The search row's rounded box on the control colour.
class SearchBox : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), searchBoxRadius, searchBoxRadius);
    painter.fillPath(shape, studioColor(StudioColor::control, palette()));
  }
};

// The search text field: no border or background of its own, on the box's fill. It fills its
// rectangle with that colour itself (it lies on the box's straight part, clear of the rounded
// ends), so that a repaint of the field alone, such as the text cursor's blinking, draws the
// field's pixels and nothing behind it.
// Its prompt, shown while it is empty, is drawn where and as QLineEdit draws a placeholder, but
// once, into a picture of the whole field on its fill, and once more with the text cursor shown,
// both kept until the field's size, font, style or colours change: the cursor's blinking repaints
// the field twice a second, and drawing the prompt's letter under the cursor each time cost more
// than the rest of the blink (a letter cut by the repainted rectangle makes the painter set up
// clipping as tall as the window). A blink copies the pixels under the cursor from the one picture
// or the other. QLineEdit's own painting, with the first picture as its panel's fill, still runs
// where the line's place in the field may have changed (a new size, font or style, a text), since
// the cursor is drawn where that painting last put the line. A screen reader hears the prompt as
// the field's description, as it would hear a placeholder.
class SearchField : public QLineEdit {
 public:
  SearchField(const QString& prompt, QWidget* parent) : QLineEdit(parent), prompt_(prompt) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleDescription(prompt);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!promptShown()) {
      linePlacedFor_ = QSize();
      QPainter(this).fillRect(event->rect(), studioColor(StudioColor::control, palette()));
      QLineEdit::paintEvent(event);
      return;
    }
    keepPromptPicture();
    if (linePlacedFor_ != size()) {
      QLineEdit::paintEvent(event);  // places the line; its panel is the picture (initStyleOption)
      linePlacedFor_ = size();
      return;
    }
    const QImage& picture = cursorShown() ? pictureWithCursor() : picture_;
    const QRect area = event->rect();
    const qreal ratio = picture.devicePixelRatio();
    QPainter(this).drawImage(area, picture, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
  }

  void initStyleOption(QStyleOptionFrame* option) const override {
    QLineEdit::initStyleOption(option);
    // The panel is filled with the option's base brush; the palette is the field's own otherwise.
    if (promptShown() && pictureFor_ == size() && option->palette.cacheKey() == pictureFrom_.cacheKey()) option->palette = withPicture_;
  }

  void inputMethodEvent(QInputMethodEvent* event) override {
    composing_ = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
  }

  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
      pictureFor_ = QSize();
      linePlacedFor_ = QSize();
    }
    QLineEdit::changeEvent(event);
  }

 private:
  bool promptShown() const { return text().isEmpty() && !composing_; }

  const QLineEditPrivate* lineEdit() const { return static_cast<const QLineEditPrivate*>(QObjectPrivate::get(this)); }

  // Whether QLineEdit would draw the text cursor now: it blinks while the field has the keyboard.
  bool cursorShown() const {
    const QLineEditPrivate* d = lineEdit();
    return d->cursorVisible && d->control->cursorBlinkStatus() && !isReadOnly() && inputMask().isEmpty();
  }

  void keepPromptPicture() {
    const QPalette colours = palette();
    const QColor fill = studioColor(StudioColor::control, colours);
    const QColor ink = colours.placeholderText().color();
    const qreal ratio = devicePixelRatioF();
    if (pictureFor_ == size() && pictureRatio_ == ratio && pictureFill_ == fill && pictureInk_ == ink &&
        pictureFrom_.cacheKey() == colours.cacheKey())
      return;
    picture_ = QImage(size() * ratio, pictureFormat(fill));
    picture_.setDevicePixelRatio(ratio);
    {
      QPainter painter(&picture_);
      painter.fillRect(rect(), fill);
      layOutPrompt();
      painter.setClipRect(textArea_);
      painter.setPen(ink);
      promptLayout_.draw(&painter, promptAt_);
    }
    withCursor_ = QImage();
    pictureFor_ = size();
    pictureRatio_ = ratio;
    pictureFill_ = fill;
    pictureInk_ = ink;
    pictureFrom_ = colours;
    withPicture_ = colours;
    withPicture_.setBrush(QPalette::Base, QBrush(picture_));
  }

  // The picture with the text cursor drawn on it as QLineEdit draws it, where its painting last
  // put the line.
  const QImage& pictureWithCursor() {
    const QLineEditPrivate* d = lineEdit();
    const QWidgetLineControl* control = d->control;
    const QColor ink = palette().text().color();
    const QPoint lineAt(textArea_.x() + horizontalMargin - d->hscroll, d->vscroll - (control->ascent() - fontMetrics().ascent()));
    if (!withCursor_.isNull() && withCursorAt_ == lineAt && withCursorWidth_ == control->cursorWidth() && withCursorInk_ == ink &&
        withCursorPosition_ == control->cursor())
      return withCursor_;
    withCursor_ = picture_.copy();
    {
      QPainter painter(&withCursor_);
      painter.setClipRect(textArea_);
      painter.setPen(ink);
      const_cast<QWidgetLineControl*>(control)->draw(&painter, lineAt, textArea_, QWidgetLineControl::DrawCursor);
    }
    withCursorAt_ = lineAt;
    withCursorWidth_ = control->cursorWidth();
    withCursorInk_ = ink;
    withCursorPosition_ = control->cursor();
    return withCursor_;
  }

  // The window's own pixel format, so that the prompt's letters come out as drawn on the window.
  QImage::Format pictureFormat(const QColor& fill) const {
    if (QBackingStore* store = window()->backingStore()) {
      if (QPaintDevice* device = store->paintDevice(); device && device->devType() == QInternal::Image)
        return static_cast<QImage*>(device)->format();
    }
    return fill.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
  }

  // The text's rectangle, and the prompt laid out in it, vertically centred in the line the text
  // takes, cut short with an ellipsis where the field is too narrow for it.
  void layOutPrompt() {
    QStyleOptionFrame panel;
    QLineEdit::initStyleOption(&panel);
    textArea_ = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    const QFontMetrics metrics = fontMetrics();
    const int height = std::max(metrics.boundingRect(prompt_).height(), metrics.height());
    const QRect line(textArea_.x() + horizontalMargin, textArea_.y() + (textArea_.height() - height + 1) / 2,
                     textArea_.width() - 2 * horizontalMargin, height);
    promptLayout_.setText(metrics.elidedText(prompt_, Qt::ElideRight, line.width()));
    promptLayout_.setFont(QFont(font(), this));
    promptLayout_.beginLayout();
    const QTextLine only = promptLayout_.createLine();
    promptLayout_.endLayout();
    promptAt_ = QPointF(line.x(), line.y() + (line.height() - (only.ascent() + only.descent())) / 2);
  }

  // QLineEdit's space between the text's rectangle and its first character.
  static constexpr int horizontalMargin = 2;
  const QString prompt_;
  QTextLayout promptLayout_;
  QRect textArea_;
  QPointF promptAt_;
  // The picture of the field with its prompt, what it was made for, and the field's palette with
  // it as the base brush.
  QImage picture_;
  QSize pictureFor_;
  qreal pictureRatio_ = 0;
  QColor pictureFill_;
  QColor pictureInk_;
  QPalette pictureFrom_;
  QPalette withPicture_;
  // The picture with the cursor, and where and how the cursor was drawn on it.
  QImage withCursor_;
  QPoint withCursorAt_;
  int withCursorWidth_ = 0;
  QColor withCursorInk_;
  int withCursorPosition_ = 0;
  // The field's size when QLineEdit's painting last placed the empty line.
  QSize linePlacedFor_;
  bool composing_ = false;
};

QPushButton* actionButton(const QString& title, const char* symbol, bool selected, QFont::Weight weight, int padding, QWidget* parent) {
  auto* button = new QPushButton(title, parent);
  button->setStyle(new StudioControlStyle(selected, QMargins(padding, 0, padding, 0), 28));
  button->setFont(studioFont(12, weight));
  followIcon(button, symbol, [selected](const QPalette& palette) { return StudioControlStyle::labelColor(selected, palette); });
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

void showFontContextMenu(LibraryWindowModel& model, const PixelFontDocument& font, const QPoint& globalPosition, QWidget* parent) {
  const PixelFontDocument document = font;  // the menu acts on the value it was opened for
  QMenu menu(parent);
  const QColor ink = studioForeground(StudioForeground::primary, menu.palette());
  auto add = [&](const QString& title, const char* symbol) {
    QAction* action = menu.addAction(title);
    if (auto icon = symbolIcon(symbol, ink)) action->setIcon(*icon);
    return action;
  };
  QAction* duplicate = add(QStringLiteral("Duplicate"), "doc.on.doc");
  QAction* exportProject = add(QStringLiteral("Export project …"), "square.and.arrow.up");
  QAction* remove = add(QStringLiteral("Delete"), "trash");
  QAction* chosen = menu.exec(globalPosition);
  if (chosen == duplicate) model.duplicateFont(document);
  if (chosen == exportProject) model.exportProject(document);
  if (chosen == remove) model.askToDeleteFont(document);
}

LibrarySidebar::LibrarySidebar(LibraryWindowModel& model, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), model_(model) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Search row.
  auto* searchArea = new QWidget(this);
  auto* searchMargins = new QHBoxLayout(searchArea);
  searchMargins->setContentsMargins(12, 8, 12, 8);
  auto* box = new SearchBox(searchArea);
  box->setFixedHeight(30);
  auto* searchRow = new QHBoxLayout(box);
  searchRow->setContentsMargins(10, 0, 10, 0);
  searchRow->setSpacing(7);
  auto* glass = plainLabel(box);
  followSymbol(glass, "magnifyingglass", QSize(12, 12), shadeOf(StudioForeground::secondary));
  searchRow->addWidget(glass);
  search_ = new SearchField(QStringLiteral("Search fonts"), box);
  search_->setFrame(false);
  search_->setAccessibleName(QStringLiteral("Search fonts"));
  search_->setFont(studioFont(12));
  QPalette clear = search_->palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  search_->setPalette(clear);
  searchRow->addWidget(search_, 1);
  // The ring goes around the box, which is what shows as the field.
  setFocusRingAround(search_, box);
  setFocusRingRadius(box, searchBoxRadius);
  clear_ = new QToolButton(box);
  clear_->setAutoRaise(true);
  clear_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
  followIcon(clear_, "xmark.circle.fill", StudioForeground::tertiary);
  clear_->setIconSize(QSize(12, 12));
  clear_->setAccessibleName(QStringLiteral("Clear search"));
  clear_->setToolTip(QStringLiteral("Clear search"));
  clear_->setVisible(false);
  searchRow->addWidget(clear_);
  searchMargins->addWidget(box);
  column->addWidget(searchArea);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { model_.setSearch(text.toStdString()); });
  connect(clear_, &QToolButton::clicked, this, [this] { model_.clearSearch(); });

  // Header.
  auto* headerArea = new QWidget(this);
  auto* headerRow = new QHBoxLayout(headerArea);
  headerRow->setContentsMargins(12, 2, 12, 5);
  headerRow->setSpacing(6);
  header_ = plainLabel(headerArea);
  QFont headerFont = studioFont(10, QFont::Bold);
  headerFont.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  header_->setFont(headerFont);
  followShade(header_, StudioForeground::secondary);
  headerRow->addWidget(header_);
  headerRow->addStretch(1);
  sync_ = new SyncStatusControl(
      std::move(openSettings), [this] { model_.syncNow(); }, headerArea);
  headerRow->addWidget(sync_);
  column->addWidget(headerArea);

  // The fonts.
  list_ = new QListView(this);
  listModel_ = new FontListModel(&FontSidebarRowDelegate::shown, list_);
  list_->setModel(listModel_);
  list_->setItemDelegate(new FontSidebarRowDelegate(
      [this]() -> std::optional<Uuid> {
        // Only the font the window shows is marked.
        if (!model_.selection() || !model_.holdsFont(*model_.selection())) return std::nullopt;
        return model_.selection();
      },
      list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setMouseTracking(true);
  list_->viewport()->setAutoFillBackground(false);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  list_->setAccessibleName(QStringLiteral("Fonts"));
  // The focus shows on the current row, not around the whole list.
  setDrawsOwnFocus(list_);
  openOnClickAndKeys(list_, [this](const QModelIndex& index) {
    if (const PixelFontDocument* font = listModel_->font(index)) model_.selectFont(font->id);
  });
  connect(list_, &QListView::customContextMenuRequested, this, &LibrarySidebar::showRowMenu);
  column->addWidget(list_, 1);

  // Footer: banners, divider, actions.
  banners_ = new QWidget(this);
  bannerColumn_ = new QVBoxLayout(banners_);
  bannerColumn_->setContentsMargins(0, 0, 0, 0);
  bannerColumn_->setSpacing(0);
  column->addWidget(banners_);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  followStyleSheet(divider, [](const QPalette& palette) {
    return QStringLiteral("QFrame { border: none; background: %1; }").arg(studioPrimary(palette, 0.12).name(QColor::HexArgb));
  });
  column->addWidget(divider);
  auto* actions = new QWidget(this);
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(14, 8, 14, 8);
  actionRow->setSpacing(4);
  newFont_ = actionButton(QStringLiteral("New font"), "plus", true, QFont::DemiBold, 10, actions);
  newFont_->setToolTip(QStringLiteral("New font"));
  newFont_->setAccessibleName(QStringLiteral("New font"));
  learn_ = actionButton(QStringLiteral("Learn"), "graduationcap", false, QFont::Medium, 8, actions);
  learn_->setToolTip(QStringLiteral("Tutorials, example fonts and tips"));
  learn_->setAccessibleName(QStringLiteral("Learn: tutorials, example fonts and tips"));
  actionRow->addWidget(newFont_);
  actionRow->addSpacing(12);
  actionRow->addStretch(1);
  actionRow->addWidget(learn_);
  column->addWidget(actions);
  connect(newFont_, &QPushButton::clicked, this, [this] { model_.newFontAction(); });
  connect(learn_, &QPushButton::clicked, this, [this] { model_.openTips(); });

  refreshList();
  refreshHeader();
}

void LibrarySidebar::refreshList() {
  const QString text = QString::fromStdString(model_.search());
  if (search_->text() != text) search_->setText(text);
  clear_->setVisible(!text.isEmpty());
  // The row the keys are on stays theirs across the new list (a font opened by Return on it, a
  // font added): the list would forget it, and the next arrow, Return or menu key would act on none.
  // Asked of the ids the list kept: the rows still point into the store's list as it was.
  const QModelIndex current = list_->currentIndex();
  const std::optional<Uuid> currentFont = current.isValid() ? listModel_->idAt(current.row()) : std::nullopt;
  listModel_->setFonts(model_.filteredFonts());
  if (currentFont)
    if (const std::optional<int> row = listModel_->rowOf(*currentFont)) {
      // Still the row it was: nothing new to hear of where the keys are.
      const UnheardStrayFocus quiet;
      list_->selectionModel()->setCurrentIndex(listModel_->index(*row), QItemSelectionModel::NoUpdate);
    }
  // A list with no font in it is nothing to act on (and has no row to show the focus on): no stop.
  const bool empty = listModel_->rowCount() == 0;
  if (empty && list_->hasFocus()) handFocusOn(list_);
  list_->setFocusPolicy(empty ? Qt::NoFocus : Qt::StrongFocus);
  // A list that was no stop (none to follow) when the banners came: they go after it now.
  placeInTabOrder(banners_, tabStopsWithin(banners_));
  // The open font's row is the selected element for assistive technology. The user selects
  // nothing in the list (a click opens a font), and the row paints its own mark.
  QItemSelectionModel* selection = list_->selectionModel();
  selection->clearSelection();
  const std::optional<Uuid> open = model_.selection();
  if (open && model_.holdsFont(*open))
    if (const std::optional<int> row = listModel_->rowOf(*open)) selection->select(listModel_->index(*row), QItemSelectionModel::Select);
}

void LibrarySidebar::glyphsChanged(const Uuid& id, const std::vector<std::string>& keys) { listModel_->glyphsChanged(id, keys); }

void LibrarySidebar::refreshHeader() {
  const FontStore& store = model_.store();
  header_->setText(QString::fromStdString(libraryHeaderTitle(store.fonts().size(), store.cloudSyncStatus())));
  sync_->setState(store.cloudSyncStatus(), store.syncEnabled());
}

void LibrarySidebar::setBanners(const std::vector<LibraryBannerModel>& banners, std::function<void()> dismissActivationError) {
  // The keyboard on a banner stays on it as it is made anew (a count or a detail changed).
  std::optional<LibraryBannerModel::Kind> focused;
  for (LibraryBannerView* view : bannerViews())
    if (view->hasFocus()) focused = view->model().kind;
  while (QLayoutItem* item = bannerColumn_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const LibraryBannerModel& banner : banners) {
    std::function<void()> action, press;
    if (banner.actionTitle) action = [this] { model_.syncNow(); };
    if (banner.opensTrouble) press = [this] { model_.openTroubleSheet(); };
    auto* view = new LibraryBannerView(banner, action, banner.dismissable ? dismissActivationError : nullptr, press, banners_);
    bannerColumn_->addWidget(view);
    if (focused == banner.kind && view->focusPolicy() != Qt::NoFocus) {
      view->show();
      view->setFocus(Qt::OtherFocusReason);
    }
  }
  // Made after the rest of the window, they take their place for Tab where they stand: below the
  // list of fonts, above "New font".
  placeInTabOrder(banners_, tabStopsWithin(banners_));
}

std::vector<LibraryBannerView*> LibrarySidebar::bannerViews() const {
  std::vector<LibraryBannerView*> views;
  for (int i = 0; i < bannerColumn_->count(); ++i)
    if (auto* view = qobject_cast<LibraryBannerView*>(bannerColumn_->itemAt(i)->widget())) views.push_back(view);
  return views;
}

void LibrarySidebar::showRowMenu(const QPoint& position) {
  const PixelFontDocument* font = listModel_->font(list_->indexAt(position));
  if (!font) return;
  showFontContextMenu(model_, *font, list_->viewport()->mapToGlobal(position), this);
}

}  // namespace kadrill

#include "moc_library_sidebar.cpp"
