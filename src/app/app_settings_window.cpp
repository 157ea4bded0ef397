/*
 * Builds a settings form once, then keeps it true to the font store and the stored settings. User
 * input is written outward, the switch to the store and a picked folder to the settings, and their
 * change signals lead back to refresh(), which rewrites the shown values and refits the height.
 * The widgets hold no state of their own that has to be saved.
 */
#include "app/app_settings_window.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_settings.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "ui/accessible_role.h"
#include "ui/command_table.h"
#include "ui/form_kit.h"
#include "ui/plain_text.h"

namespace kadrill {

AppSettingsWindow::AppSettingsWindow(FontStore& store, Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store), settings_(settings) {
  // A window of settings over the main one: read as the dialog it is, not as a filler.
  setAccessibleRole(this, QAccessible::Dialog);
  setWindowTitle(QStringLiteral("Settings"));
  setFixedWidth(fixedWidth);
  auto* layout = new QVBoxLayout(this);

  // The blank footer is a placeholder: the refresh() that ends the constructor writes the real
  // text.
  library_ = new FormSection(QStringLiteral("Library"), QStringLiteral(" "), this);
  switch_ = new QCheckBox(this);
  switch_->setAccessibleName(QStringLiteral("Sync with the sync folder"));
  library_->addRow(QStringLiteral("Sync with the sync folder"), switch_);
  auto* folderRow = new QWidget(this);
  auto* folderLayout = new QHBoxLayout(folderRow);
  folderLayout->setContentsMargins(0, 0, 0, 0);
  folder_ = plainLabel(folderRow);
  folder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  folder_->setWordWrap(true);
  choose_ = new QPushButton(QStringLiteral("Choose \u2026"), folderRow);
  folderLayout->addWidget(folder_, 1);
  folderLayout->addWidget(choose_);
  library_->addRow(QStringLiteral("Sync folder"), folderRow);
  library_->footerLabel()->setWordWrap(true);
  layout->addWidget(library_);

  auto* state = new FormSection(
      QString(), QStringLiteral("Fonts are stored as readable JSON files you can copy, back up and open in any editor."), this);
  status_ = plainLabel(this);
  state->addRow(QStringLiteral("Status"), status_);
  diagnostic_ = plainLabel(this);
  diagnostic_->setWordWrap(true);
  diagnostic_->setForegroundRole(QPalette::PlaceholderText);
  QFont caption = diagnostic_->font();
  // setPixelSize needs a size above zero, hence the floor: 13 becomes 11, while 2 becomes 1
  // instead of 0.
  caption.setPixelSize(std::max(1, caption.pixelSize() - 2));
  diagnostic_->setFont(caption);
  state->addRow(diagnostic_);
  state->footerLabel()->setWordWrap(true);
  layout->addWidget(state);

  connect(switch_, &QCheckBox::toggled, this, [this](bool on) { store_.setSyncEnabled(on); });
  connect(choose_, &QPushButton::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Sync folder"),
                                                             settings_.stringValue(SettingsKey::cloudFolder, QDir::homePath()));
    // A cancelled dialog returns an empty path, which chooseSyncFolder would take as a wish to
    // remove the folder.
    if (!folder.isEmpty()) chooseSyncFolder(folder);
  });
  connect(&store_, &FontStore::syncEnabledChanged, this, &AppSettingsWindow::refresh);
  connect(&store_, &FontStore::cloudSyncStatusChanged, this, &AppSettingsWindow::refresh);
  connect(&store_, &FontStore::cloudSyncDiagnosticChanged, this, &AppSettingsWindow::refresh);
  connect(&settings_, &Settings::changed, this, [this](const QString& key) {
    // Other settings change nothing shown here. A folder set through chooseSyncFolder reaches the
    // label by this route, as that method touches no widget.
    if (key == SettingsKey::cloudFolder) refresh();
  });
  // A window of its own with no button that closes it: without a window manager's title bar these
  // keys are the only way out.
  commandShortcut({"settings.close", "Close", {}, {"Esc", "Ctrl+W"}, KeyScope::window, {}, false, true, [this] { close(); }}, *this,
                  Qt::WindowShortcut);
  refresh();
}

QLabel* AppSettingsWindow::footer() const { return library_->footerLabel(); }

void AppSettingsWindow::chooseSyncFolder(const QString& folder) {
  // The empty path needs its own branch: QDir reads it as the current directory, so absolutePath()
  // would store that instead of no folder. A relative path is resolved against the current
  // directory before it is stored.
  if (folder.isEmpty())
    settings_.remove(SettingsKey::cloudFolder);
  else
    settings_.setString(SettingsKey::cloudFolder, QDir(folder).absolutePath());
}

void AppSettingsWindow::refresh() {
  // setChecked emits toggled when the state changes, which would send the store's own value back
  // to it through setSyncEnabled. The blocker silences the switch until this method returns.
  const QSignalBlocker blocker(switch_);
  switch_->setChecked(store_.syncEnabled());
  footer()->setText(QString::fromStdString(syncFooter(store_.syncEnabled(), store_.cloudSyncStatus())));
  // The default is empty here, so that an unset folder reads "None"; the folder dialog falls back
  // to the home folder just as a place to start.
  const QString folder = settings_.stringValue(SettingsKey::cloudFolder, QString());
  folder_->setText(folder.isEmpty() ? QStringLiteral("None") : folder);
  status_->setText(QString::fromStdString(syncStatusText(store_.cloudSyncStatus(), store_.syncEnabled())));
  const auto diagnostic = syncDiagnosticShown(store_.cloudSyncStatus(), store_.cloudSyncDiagnostic());
  diagnostic_->setVisible(diagnostic.has_value());
  diagnostic_->setText(diagnostic ? QString::fromStdString(*diagnostic) : QString());
  // The width is fixed; the height follows the content.
  QLayout* rows = layout();
  // This comes last because the height depends on the texts and on whether the diagnostic is
  // visible. Wrapped labels grow taller as the width shrinks, so the layout is asked for its
  // height at 460 pixels; sizeHint serves a layout whose height does not depend on width.
  setFixedHeight(rows->hasHeightForWidth() ? rows->heightForWidth(fixedWidth) : rows->sizeHint().height());
}

}  // namespace kadrill

#include "moc_app_settings_window.cpp"
