#include "ui/application_setup.h"

#include <QApplication>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

#include "ui/caret_rest.h"
#include "ui/combo_box_accessible.h"
#include "ui/compose_ahead.h"
#include "ui/focus_ring.h"
#include "ui/form_wheel_rule.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

// A standard icon of the style, read the first time it is drawn: a toolbar asks for its extension
// arrow when it is made, and reading the arrow's image files cost every toolbar's first opening
// milliseconds for a button shown only when the toolbar overflows.
class DeferredStandardIcon final : public QIconEngine {
 public:
  // Only the option's direction is kept (it picks the arrow's way); the widget is not.
  DeferredStandardIcon(const QStyle& style, QStyle::StandardPixmap which, Qt::LayoutDirection direction) : style_(&style), which_(which) {
    option_.direction = direction;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override { return icon().pixmap(size, mode, state); }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override { return icon().actualSize(size, mode, state); }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return icon().availableSizes(mode, state); }
  QIconEngine* clone() const override {
    return new DeferredStandardIcon(style_ ? *style_ : *QApplication::style(), which_, option_.direction);
  }
  QString key() const override { return QStringLiteral("KadrillDeferredStandardIcon"); }

 private:
  const QIcon& icon() {
    if (!read_) {
      // A style replaced meanwhile leaves the application's.
      icon_ = (style_ ? style_.data() : QApplication::style())->standardIcon(which_, &option_);
      read_ = true;
    }
    return icon_;
  }

  QPointer<const QStyle> style_;
  QStyle::StandardPixmap which_;
  QStyleOption option_;
  QIcon icon_;
  bool read_ = false;
};

// The icons of a file dialog's tool buttons.
constexpr QStyle::StandardPixmap fileDialogButtons[] = {
    QStyle::SP_ArrowBack,           QStyle::SP_ArrowForward,       QStyle::SP_FileDialogToParent,
    QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView,
};

// Tool tips appear after 250 ms. The buttons of Qt's own dialogs (file dialogs, message boxes)
// show their words alone, as the app's own buttons do and as on a GNOME desktop: without a desktop
// theme Qt gave them icons, and looking those up in the icon theme was a fifth of the first file
// dialog's opening.
class ApplicationStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return 250;
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
      return QIcon(new DeferredStandardIcon(*baseStyle(), which, direction));
    if (std::find(std::begin(fileDialogButtons), std::end(fileDialogButtons), which) == std::end(fileDialogButtons))
      return QProxyStyle::standardIcon(which, option, widget);
    // The base style reads these from image files each time it is asked (only the direction picks
    // between them), and each file dialog asks as it is made: the icons are kept once read.
    // A file dialog's folder reader asks the style for icons from a thread of its own.
    const std::lock_guard lock(keptMutex_);
    QIcon& kept = keptIcons_[{which, direction}];
    if (kept.isNull()) kept = QProxyStyle::standardIcon(which, option, widget);
    return kept;
  }

 private:
  mutable std::mutex keptMutex_;
  mutable std::map<std::pair<StandardPixmap, Qt::LayoutDirection>, QIcon> keptIcons_;
};

// X11 key bindings give a text field Emacs keys, Ctrl+E and Ctrl+K among them, which the field
// then claims before any shortcut is looked for: with the focus in the library's search field,
// Ctrl+E (Export) and Ctrl+K (Commands) did nothing. A Ctrl+letter line binding goes to the
// application's shortcut when one has it, and to the field otherwise.
class MenuShortcutsOverLineKeys final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride || !qobject_cast<QLineEdit*>(watched)) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::ControlModifier || key->key() < Qt::Key_A || key->key() > Qt::Key_Z) return false;
    static constexpr QKeySequence::StandardKey lineKeys[] = {
        QKeySequence::MoveToStartOfLine,  QKeySequence::MoveToEndOfLine, QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteStartOfWord,
    };
    for (const QKeySequence::StandardKey line : lineKeys) {
      // Not accepted: the shortcut map looks for a shortcut, and without one the field gets the key.
      if (key->matches(line)) return true;
    }
    return false;
  }
};

}  // namespace

void setUpApplication(QApplication& application) {
  QApplication::setApplicationName(QStringLiteral("KadrillLab"));
  QApplication::setApplicationDisplayName(QStringLiteral("Kadrill Lab"));
  QApplication::setOrganizationName(QStringLiteral("KadrillLab"));
  QApplication::setApplicationVersion(QStringLiteral(KADRILL_VERSION));
  QFont body = QApplication::font();
  body.setPixelSize(static_cast<int>(bodyPixelSize));
  QApplication::setFont(body);
  application.setStyle(new ApplicationStyle);  // the application owns it
  installSymbolTheme();
  application.installEventFilter(new MenuShortcutsOverLineKeys(&application));
  installFormWheelRule(application);
  installFocusRing(application);
  installComboBoxAccessible();
  installCaretRest(application);
  installComposeAhead(application);
}

void followDesktopMotion(const QString& gsettings) {
  bool animate = true;
  QProcess process;
  process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")});
  // A missing program or schema, or a slow answer, leaves animations on.
  if (process.waitForFinished(1000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
    animate = QString::fromUtf8(process.readAllStandardOutput()).trimmed() != QLatin1String("false");
  } else if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(1000);
  }
  QApplication::setEffectEnabled(Qt::UI_General, animate);
}

}  // namespace kadrill
