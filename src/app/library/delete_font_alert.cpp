#include "app/library/delete_font_alert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/text_styles.h"

namespace kadrill {

QString DeleteFontAlert::question(const std::string& fontName) {
  // The name on one line, as the font list shows it: a tab or line feed in it reads "U+0009" or
  // "U+000A" rather than breaking the question apart.
  return QStringLiteral("Delete \u201C") + userLine(fontName) + QStringLiteral("\u201D?");
}

DeleteFontAlert::DeleteFontAlert(const std::string& fontName, std::function<void()> onDelete, std::function<void()> onCancel,
                                 QWidget* parent)
    : QWidget(parent) {
  const QString shown = question(fontName);
  setWindowTitle(shown);
  setAccessibleName(shown);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 16);
  column->setSpacing(8);

  question_ = plainLabel(shown, this);
  question_->setFont(studioFont(TextStyle::headline));
  question_->setWordWrap(true);
  question_->setAlignment(Qt::AlignHCenter);
  column->addWidget(question_);
  auto* message = plainLabel(toQString(DeleteFontAlert::message), this);
  message->setFont(studioFont(TextStyle::callout));
  message->setWordWrap(true);
  message->setAlignment(Qt::AlignHCenter);
  column->addWidget(message);
  column->addSpacing(8);

  // "Cancel" comes first and takes the focus: a stray Return or Space deletes nothing.
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(8);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  delete_ = new QPushButton(QStringLiteral("Delete"), this);
  QPalette destructive = delete_->palette();
  destructive.setColor(QPalette::ButtonText, Qt::red);
  delete_->setPalette(destructive);
  buttons->addWidget(cancel_, 1);
  buttons->addWidget(delete_, 1);
  column->addLayout(buttons);
  setFixedWidth(alertWidth);

  connect(cancel_, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] { onCancel(); });
  connect(delete_, &QPushButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
}

}  // namespace kadrill

#include "moc_delete_font_alert.cpp"
