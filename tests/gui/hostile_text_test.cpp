// A document whose every text is hostile — hostileMarkup, an entity, a right-to-left override, an escape
// character, combining marks, an emoji sequence, a name a thousand characters long — on every
// screen that shows it, as the application joins them: each widget shows the text itself as plain
// text with its controls as "U+XXXX", Qt loads nothing a name points at, and at the window's
// default and minimum size no widget needs more width than its parent gives it and no caption is
// cut.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "../support/app_harness.h"
#include "app/library/font_list_views.h"
#include "app/library/library_window.h"
#include "app/main_window.h"
#include "editor/inspector/glyph_inspector_view.h"
#include "editor/screen/glyph_editor_view.h"
#include "model/document_file.h"
#include "platform/json.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/kerning/kerning_group_sheet.h"
#include "screens/project_import_choice.h"
#include "screens/version_history/version_history_view.h"
#include "screens/version_history/version_preview.h"
#include "screens/version_history/version_row.h"
#include "ui/elided_label.h"
#include "ui/form_kit.h"
#include "ui/line_limited_label.h"
#include "ui/sheet_host.h"

namespace kadrill {
namespace {

// The start every hostile text shares, so that a screen can be searched for it.
const std::string hostileMarkup = "A<b>B</b> Grotesk &amp; <img src=x>";
// The same as the screen is to show it: the escape and the override as code points.
const QString markupShown = QStringLiteral("A<b>B</b> Grotesk &amp; <img src=x>");

std::string hostile(const std::string& field) {
  return hostileMarkup + " \u202Eexe.png \x1B[31m " + field + " e\u0301\u0302 \U0001F469\u200D\U0001F469\u200D\U0001F467 " +
         std::string(1000, 'W');
}

// Keys a designer may give glyphs: an escape, a tag's first character, an override, a combining
// sequence, an emoji sequence.
const std::vector<std::string> hostileKeys = {"\x1B", "<", "\u202E", "e\u0301", "\U0001F469\u200D\U0001F469\u200D\U0001F467"};

PixelGrid hostileInk(const PixelFontDocument& font) {
  PixelGrid grid(font.gridWidth, font.gridHeight);
  for (std::int64_t row = 2; row < font.gridHeight - 2; ++row) grid.setInk(true, 2, row);
  grid.setInk(true, 3, 2);
  return grid;
}

PixelFontDocument hostileDocument(PixelFontDocument font) {
  font.name = hostile("name");
  font.designer = hostile("designer");
  font.designerURL = "https://example.org/<img src=x>";
  font.copyrightNotice = hostile("copyright");
  font.license = hostile("licence");
  font.proofText = hostile("proof");
  for (const std::string& key : hostileKeys) font.glyphs[key] = hostileInk(font);
  font.glyphs["A"] = hostileInk(font);
  KerningGroup group;
  group.name = hostile("group");
  group.members = "A<";
  font.kerningGroups.push_back(group);
  return font;
}

// Every text a widget shows or hands to assistive technology, with where it came from.
struct ShownText {
  QWidget* widget;
  QString role;
  QString text;
};

std::vector<ShownText> shownTexts(QWidget* root) {
  std::vector<ShownText> texts;
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* widget : widgets) {
    if (!widget->isVisibleTo(root) && widget != root) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) texts.push_back({widget, QStringLiteral("label"), label->text()});
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts.push_back({widget, QStringLiteral("button"), button->text()});
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      texts.push_back({widget, QStringLiteral("field"), field->text()});
      texts.push_back({widget, QStringLiteral("placeholder"), field->placeholderText()});
    }
    if (!widget->toolTip().isEmpty()) texts.push_back({widget, QStringLiteral("tooltip"), widget->toolTip()});
    if (!widget->windowTitle().isEmpty()) texts.push_back({widget, QStringLiteral("title"), widget->windowTitle()});
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget)) {
      texts.push_back({widget, QStringLiteral("accessible name"), accessible->text(QAccessible::Name)});
      texts.push_back({widget, QStringLiteral("accessible description"), accessible->text(QAccessible::Description)});
      for (int i = 0; i < std::min(accessible->childCount(), 40); ++i)
        if (QAccessibleInterface* child = accessible->child(i))
          texts.push_back({widget, QStringLiteral("accessible child"), child->text(QAccessible::Name)});
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
      const QAbstractItemModel* model = view->model();
      for (int row = 0; row < std::min(model->rowCount(view->rootIndex()), 40); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        texts.push_back({widget, QStringLiteral("item"), model->data(index, Qt::DisplayRole).toString()});
        texts.push_back({widget, QStringLiteral("item tooltip"), model->data(index, Qt::ToolTipRole).toString()});
        texts.push_back({widget, QStringLiteral("item accessible"), model->data(index, Qt::AccessibleTextRole).toString()});
      }
    }
  }
  return texts;
}

QString describeShown(const ShownText& shown) {
  return shown.role + QStringLiteral(" of ") + QString::fromLatin1(shown.widget->metaObject()->className()) + QStringLiteral(" \"") +
         shown.widget->objectName() + QStringLiteral("\": ") + shown.text.left(80);
}

// A control character or a direction override that a shown text holds (isolates are allowed:
// they keep a name from reordering its sentence).
bool holdsControl(const QString& text) {
  for (const char32_t c : text.toUcs4()) {
    if ((c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7F && c <= 0x9F)) return true;
    if ((c >= 0x202A && c <= 0x202E) || c == 0x2066 || c == 0x2067) return true;
  }
  return false;
}

// What one screen shows wrongly; empty when it shows every text as itself and `expected` among them.
QStringList markupFaults(QWidget* root, const QString& expected) {
  QStringList faults;
  bool shown = false;
  for (const ShownText& text : shownTexts(root)) {
    if (text.text.contains(expected)) shown = true;
    // A field holds the text being edited, as it is.
    if (text.role != QStringLiteral("field") && holdsControl(text.text))
      faults << QStringLiteral("a control character in ") + describeShown(text);
    if (auto* label = qobject_cast<QLabel*>(text.widget); label && text.role == QStringLiteral("label")) {
      if (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(label->text()))
        faults << QStringLiteral("read as hostileMarkup: ") + describeShown(text);
    }
    // A tooltip in hostileMarkup must carry the user's text escaped.
    if (text.role.contains(QStringLiteral("tooltip")) && Qt::mightBeRichText(text.text) &&
        (text.text.contains(QStringLiteral("<b>B</b>")) || text.text.contains(QStringLiteral("<img"))))
      faults << QStringLiteral("a tooltip read as hostileMarkup: ") + describeShown(text);
  }
  if (!shown) faults << QStringLiteral("\"") + expected + QStringLiteral("\" is shown nowhere");
  return faults;
}

// The least width a widget takes from a layout, as the layout works it out.
int leastWidth(const QWidget* widget) {
  if (widget->minimumWidth() > 0) return widget->minimumWidth();
  const QSizePolicy policy = widget->sizePolicy();
  if (policy.horizontalPolicy() == QSizePolicy::Ignored) return 0;
  if (policy.horizontalPolicy() & QSizePolicy::ShrinkFlag) return widget->minimumSizeHint().width();
  return widget->sizeHint().width();
}

bool scrollsSideways(const QWidget* widget) {
  for (const QWidget* at = widget->parentWidget(); at != nullptr; at = at->parentWidget()) {
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(at))
      if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && area->viewport()->isAncestorOf(widget)) return true;
  }
  return false;
}

// Whether the layout, or one nested in it, places the widget.
bool placesWidget(QLayout* layout, QWidget* widget) {
  if (layout == nullptr) return false;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == widget || placesWidget(item->layout(), widget)) return true;
  }
  return false;
}

// What does not fit on one screen: a child that needs more width than its parent's layout gives
// it, and a caption or button whose text is wider than the widget.
QStringList roomFaults(QWidget* root) {
  QStringList faults;
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    if (!widget->isVisible() || widget->isWindow()) continue;
    QWidget* parent = widget->parentWidget();
    if (parent == nullptr || scrollsSideways(widget) || qobject_cast<QToolBar*>(parent)) continue;
    const QString name = QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" \"") + widget->objectName() +
                         QStringLiteral("\" in ") + QString::fromLatin1(parent->metaObject()->className()) + QStringLiteral(" \"") +
                         parent->objectName() + QStringLiteral("\"");
    // A widget placed by hand (a dock over the canvas) that reaches past its parent's sides.
    const bool laidOut = placesWidget(parent->layout(), widget);
    if (!laidOut && !qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) &&
        (widget->geometry().left() < 0 || widget->geometry().right() > parent->rect().right()))
      faults << name + QStringLiteral(" reaches from %1 to %2 in a parent %3 wide")
                           .arg(widget->geometry().left())
                           .arg(widget->geometry().right())
                           .arg(parent->width());
    // A scroll area that never scrolls sideways gives its page the viewport's width: a page that
    // needs more (an inspector 304 wide in a column of 250) is cut on the right.
    if (auto* area = qobject_cast<QScrollArea*>(parent->parentWidget()); area && area->widget() == widget &&
                                                                         area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                                                                         widget->width() > parent->width() + 1)
      faults << name +
                    QStringLiteral(" is %1 wide in a view %2 wide that does not scroll sideways").arg(widget->width()).arg(parent->width());
    if (laidOut) {
      // A main window's layout gives its central widget the whole width, margins or not.
      const QMargins margins = qobject_cast<QMainWindow*>(parent) ? QMargins() : parent->layout()->contentsMargins();
      const int room = parent->contentsRect().width() - margins.left() - margins.right();
      if (leastWidth(widget) > room + 1) faults << name + QStringLiteral(" needs %1 in %2").arg(leastWidth(widget)).arg(room);
    }
    // A clipped text: a one-line label that does not elide, or a button, narrower than its text.
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap() && !dynamic_cast<ElidedLabel*>(label) &&
                                                     !qobject_cast<LineLimitedLabel*>(label) && !label->text().isEmpty() &&
                                                     !label->text().contains('\n')) {
      const int needed = label->fontMetrics().horizontalAdvance(label->text());
      if (needed > label->contentsRect().width() + 1)
        faults << name +
                      QStringLiteral(" cuts \"%1\": %2 in %3").arg(label->text().left(40)).arg(needed).arg(label->contentsRect().width());
    }
    // Qt's own buttons draw their text on one line; a tile of our own may wrap or shrink it.
    const QMetaObject* kind = widget->metaObject();
    const bool plainButton = kind == &QPushButton::staticMetaObject || kind == &QCheckBox::staticMetaObject ||
                             kind == &QToolButton::staticMetaObject || kind == &QRadioButton::staticMetaObject ||
                             kind == &FormChoiceButton::staticMetaObject;
    if (auto* button = qobject_cast<QAbstractButton*>(widget); plainButton && button && !button->text().isEmpty()) {
      const int needed = button->fontMetrics().horizontalAdvance(button->text());
      if (needed > button->width())
        faults << name + QStringLiteral(" cuts \"%1\": %2 in %3").arg(button->text().left(40)).arg(needed).arg(button->width());
    }
  }
  return faults;
}

// The application's screens as the window joins them, over a library of the hostile font with a
// named version, and a damaged file.
struct HostileApp : test_support::AppHarness {
  PixelFontDocument font{"Plain", 8, 11, 2};

  HostileApp() : AppHarness({.fillFolder = writeDamagedHostileFile}) {
    font = hostileDocument(store->createFont("Plain", 8, 11, 2));
    store->update(font);
    font = *store->fontWithID(font.id);
    history->saveNamedVersion(font, hostile("note"));
    start();
    settle();
  }
  // A damaged file whose salvaged font carries the hostile name, under a hostile file name.
  static void writeDamagedHostileFile(const std::filesystem::path& folder) {
    Json::Value damaged = Json::parse(DocumentFile::encoder().encode(hostileDocument(PixelFontDocument("x", 8, 11, 2))));
    damaged["cornerRadius"] = "round";
    std::ofstream(folder / "<img src=x> \u202Eexe.png.json", std::ios::binary) << damaged.dump();
  }
  static void settle() {
    for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
  }
  // Opens the font from the library and gives its home screen.
  FontDetailView* openHome() {
    library->model().openFont(font.id);
    settle();
    return home();
  }
  GlyphEditorView* editor(const std::string& key) {
    FontDetailView* page = openHome();
    page->openGlyph(key);
    settle();
    return qobject_cast<GlyphEditorView*>(page->currentPage());
  }
  QWidget* tab(FontInspectorTab tab) {
    FontDetailView* page = openHome();
    page->model().selectInspector(tab);
    settle();
    return page;
  }
};

struct HostileScreen {
  const char* name;
  // A text the screen shows: the hostile name as itself, or a key as "U+XXXX".
  QString expected;
  // Brings the screen up in the application and gives the widget that holds it.
  std::function<QWidget*(HostileApp&)> open;
};

const std::vector<HostileScreen>& hostileScreens() {
  static const std::vector<HostileScreen> table = {
      {"library sidebar and gallery", markupShown, [](HostileApp& app) -> QWidget* { return app.library; }},
      {"font home", markupShown, [](HostileApp& app) -> QWidget* { return app.openHome(); }},
      {"editor title and navigator", QStringLiteral("U+001B"), [](HostileApp& app) -> QWidget* { return app.editor("\x1B"); }},
      {"inspector with a reference image", QStringLiteral("<"),
       [](HostileApp& app) -> QWidget* {
         GlyphEditorView* editor = app.editor("<");
         QImage image(40, 40, QImage::Format_ARGB32);
         image.fill(Qt::gray);
         editor->session().setReferenceImage(std::any(image));
         auto* inspector = editor->findChild<GlyphInspectorView*>();
         emit inspector->sessionChanged();
         HostileApp::settle();
         return editor;
       }},
      {"trouble sheet", markupShown,
       [](HostileApp& app) -> QWidget* {
         app.library->model().setShowTrouble(true);
         for (int turn = 0; turn < 6; ++turn) HostileApp::settle();
         return app.main->sheetHost().topSheet();
       }},
      {"import choice", markupShown,
       [](HostileApp& app) -> QWidget* {
         return presentProjectImportChoice(app.main.get(), ProjectImportChoice{Uuid::random(), app.font, app.font}, {}, {}, {});
       }},
      {"export sheet and its findings", markupShown, [](HostileApp& app) { return app.tab(FontInspectorTab::export_); }},
      {"version history", markupShown, [](HostileApp& app) { return app.tab(FontInspectorTab::versions); }},
      {"version preview", markupShown,
       [](HostileApp& app) -> QWidget* {
         app.tab(FontInspectorTab::versions);
         auto* history = app.home()->findChild<VersionHistoryView*>();
         if (!history || history->rows().empty()) return nullptr;
         QWidget* title = history->rows().front()->titleLabel();
         QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(4, title->height() / 2));
         while (app.scheduler.runNextBackgroundJob()) app.scheduler.advance(0);
         HostileApp::settle();
         return history->previewSheet();
       }},
      {"spacing", QStringLiteral("U+001B"), [](HostileApp& app) { return app.tab(FontInspectorTab::spacing); }},
      {"kerning tab and its groups", markupShown, [](HostileApp& app) { return app.tab(FontInspectorTab::kerning); }},
      {"kerning groups", markupShown,
       [](HostileApp& app) -> QWidget* {
         auto* home = qobject_cast<FontDetailView*>(app.tab(FontInspectorTab::kerning));
         auto* sheet = new KerningGroupSheet(app.store->binding(app.font.id), app.font.kerningGroups.front().id, {});
         home->sheets().present(sheet);
         HostileApp::settle();
         return sheet;
       }},
  };
  return table;
}

// The file a name's "<img src=x>" points at, in the working folder: read, its access time would
// move (it is set back before its change time, so the kernel updates it on any read).
class LoadProbe {
 public:
  LoadProbe() : previous_(QDir::currentPath()) {
    QDir::setCurrent(folder_.path());
    std::ofstream(path(), std::ios::binary) << "GIF89a";
    stepBack();
  }
  ~LoadProbe() { QDir::setCurrent(previous_); }
  bool wasRead() const {
    struct stat now {};
    ::stat(path().c_str(), &now);
    return now.st_atim.tv_sec != pastSeconds;
  }
  // Whether reading the file shows in its access time here (not on a folder mounted noatime).
  bool works() {
    std::ifstream(path()).get();
    const bool seen = wasRead();
    stepBack();
    return seen;
  }

 private:
  std::string path() const { return (folder_.path() + QStringLiteral("/x")).toStdString(); }
  void stepBack() const {
    const timespec times[2] = {{pastSeconds, 0}, {0, UTIME_OMIT}};
    ::utimensat(AT_FDCWD, path().c_str(), times, 0);
  }
  static constexpr time_t pastSeconds = 1000000000;
  QTemporaryDir folder_;
  QString previous_;
};

TEST(HostileTextTest, EveryScreenShowsAUsersTextAsItselfAndLoadsNothing) {
  LoadProbe probe;
  const bool probeWorks = probe.works();
  for (const HostileScreen& screen : hostileScreens()) {
    SCOPED_TRACE(screen.name);
    HostileApp app;
    app.main->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
    QWidget* shown = screen.open(app);
    ASSERT_TRUE(shown);
    for (const QString& fault : markupFaults(shown, screen.expected)) ADD_FAILURE() << fault.toStdString();
    // Run on a display (QT_QPA_PLATFORM=xcb under xvfb-run) to look at each screen.
    if (const char* shots = std::getenv("KADRILL_HOSTILE_SHOTS"))
      shown->window()->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/") + QString::fromUtf8(screen.name) +
                                   QStringLiteral(".png"));
    if (probeWorks) {
      EXPECT_FALSE(probe.wasRead()) << "a name made Qt read the file it names";
    }
  }
  if (!probeWorks) GTEST_SKIP() << "reads leave no access time here; the load check did not run";
}

// A name on one line (a font list row) reads its tab and line feed as "U+XXXX" too, and what the
// row shows is what assistive technology reads.
TEST(HostileTextTest, AListRowsNameIsOneLineForTheEyeAndForAssistiveTechnology) {
  test_support::AppHarness app;
  PixelFontDocument font = app.store->createFont("Plain", 8, 11, 2);
  font.name = "Tab\there\nLine \u202E\x1B";
  app.store->update(font);
  app.start();
  QAbstractItemView* list = nullptr;
  for (auto* view : app.library->findChildren<QAbstractItemView*>())
    if (view->isVisible() && view->model() && view->model()->rowCount() == 1) list = view;
  ASSERT_TRUE(list);
  const QModelIndex row = list->model()->index(0, 0);
  const QString shown = list->model()->data(row, Qt::DisplayRole).toString();
  EXPECT_EQ(shown, "TabU+0009hereU+000ALine U+202EU+001B");
  EXPECT_EQ(list->model()->data(row, Qt::AccessibleTextRole).toString(), shown);
}

// A name of 500 stacked combining marks stays inside its own row or card footer: the rows and the
// preview above it look as they do under a plain name.
TEST(HostileTextTest, StackedMarksStayInsideTheirRow) {
  PixelFontDocument plain("Plain", 8, 11, 2);
  PixelFontDocument stacked = plain;
  stacked.name = "e";
  for (int mark = 0; mark < 500; ++mark) stacked.name += mark % 2 ? "\u0301" : "\u0302";
  const QPalette palette = QApplication::palette();
  const auto sidebar = [&](const PixelFontDocument& font) {
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    FontSidebarRowDelegate::paintRow(painter, QRect(0, 150, 300, FontSidebarRowDelegate::rowHeight), font, false, palette);
    painter.end();
    return image.copy(0, 0, 300, 150);  // above the row
  };
  EXPECT_EQ(sidebar(stacked), sidebar(plain)) << "the sidebar row";
  const auto gallery = [&](const PixelFontDocument& font) {
    QImage image(300, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    FontGalleryTileDelegate::paintTile(painter, QRectF(0, 300, 300, FontGalleryTileDelegate::tileHeight), font, palette, 0);
    painter.end();
    return image.copy(0, 0, 300, 300 + FontGalleryTileDelegate::previewHeight);  // above the card and its preview
  };
  EXPECT_EQ(gallery(stacked), gallery(plain)) << "the gallery card";
}

TEST(HostileTextTest, TheLoadProbeSeesALabelThatReadsMarkup) {
  LoadProbe probe;
  if (!probe.works()) GTEST_SKIP() << "reads leave no access time here";
  QLabel label(QString::fromStdString(hostileMarkup));
  label.show();
  label.adjustSize();
  HostileApp::settle();
  EXPECT_TRUE(probe.wasRead());
}

TEST(HostileTextTest, EveryScreenFitsTheWindowAtItsDefaultAndMinimumSize) {
  for (const bool smallest : {false, true}) {
    for (const HostileScreen& screen : hostileScreens()) {
      HostileApp app;
      const QSize size = smallest ? app.main->minimumSizeHint().expandedTo(app.main->minimumSize())
                                  : QSize(MainWindow::defaultWidth, MainWindow::defaultHeight);
      SCOPED_TRACE(std::string(screen.name) + " at " + std::to_string(size.width()) + " × " + std::to_string(size.height()));
      app.main->resize(size);
      HostileApp::settle();
      QWidget* shown = screen.open(app);
      ASSERT_TRUE(shown);
      HostileApp::settle();
      for (const QString& fault : roomFaults(shown->isWindow() ? shown : app.main.get())) ADD_FAILURE() << fault.toStdString();
    }
  }
}

}  // namespace
}  // namespace kadrill
