#include "ui/plain_text.h"

#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QMovie>
#include <QPicture>
#include <QStyle>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/isolated_name.h"
#include "platform/unicode.h"

namespace kadrill {

QString userText(std::string_view text) { return QString::fromStdString(Unicode::visibleText(text)); }

QString userText(const QString& text) { return userText(text.toStdString()); }

QString userLine(std::string_view text) {
  QString line = userText(text);
  line.replace(QLatin1Char('\t'), QStringLiteral("U+0009"));
  line.replace(QLatin1Char('\n'), QStringLiteral("U+000A"));
  return line;
}

QString isolatedName(std::string_view text, int maximumCharacters) {
  return QString::fromStdString(Unicode::isolatedName(text, static_cast<std::size_t>(std::max(maximumCharacters, 1))));
}

QString isolatedName(const QString& text, int maximumCharacters) { return isolatedName(text.toStdString(), maximumCharacters); }

void showAsPlainText(QLabel* label) {
  label->setTextFormat(Qt::PlainText);
  label->setOpenExternalLinks(false);
}

// What a label's sizes depend on.
struct MeasuredLabel::Key {
  QString text;
  QFont font;
  QMargins contents;
  int margin, indent, frame;
  Qt::Alignment alignment;
  bool wrap;
  QSize minimum, maximum;
  bool operator==(const Key&) const = default;
};

struct MeasuredLabel::Sizes {
  Key key;
  QRect line;  // the text's bounds with no width limit
  // Wrapped at widths from `from` to `to`, the text takes the same lines, of these bounds.
  struct Wrapped {
    int from, to;
    QRect bounds;
  };
  std::vector<Wrapped> wrapped;
  QSize hint, minimum;
  std::vector<std::pair<int, int>> heights;  // width, height
};

namespace {

// The lines of wrapped texts, shared by every label of the process: a text laid out once (ahead,
// at rest, or by another label) is not laid out again at a width its lines are known for. Keyed
// by the text, the font as its metrics see it and the flags; bounded, so that labels of ever new
// texts (names, counts) cannot make it grow for good.
struct WrappedLines {
  struct Known {
    int from, to;
    QRect bounds;
  };
  std::vector<Known> known;
};

struct WrappedKey {
  QString text;
  QFont font;
  int dpi, flags;
  bool operator==(const WrappedKey&) const = default;
};

size_t qHash(const WrappedKey& key, size_t seed = 0) { return qHashMulti(seed, key.text, key.font, key.dpi, key.flags); }

QHash<WrappedKey, WrappedLines>& sharedWrappedLines() {
  static QHash<WrappedKey, WrappedLines> lines;
  return lines;
}

constexpr qsizetype sharedTexts = 256;
constexpr std::size_t sharedWidthsPerText = 24;

}  // namespace

MeasuredLabel::MeasuredLabel(QWidget* parent) : QLabel(parent) {}
MeasuredLabel::~MeasuredLabel() = default;

QSize MeasuredLabel::sizeHint() const {
  const Sizes* sizes = measured();
  return sizes ? sizes->hint : QLabel::sizeHint();
}

QSize MeasuredLabel::minimumSizeHint() const {
  const Sizes* sizes = measured();
  return sizes ? sizes->minimum : QLabel::minimumSizeHint();
}

int MeasuredLabel::heightForWidth(int width) const {
  Sizes* sizes = measured();
  if (!sizes) return QLabel::heightForWidth(width);
  if (!wordWrap()) return sizes->hint.height();
  for (const auto& [known, height] : sizes->heights)
    if (known == width) return height;
  const int height = sizeForWidth(*sizes, width).height();
  if (sizes->heights.size() == 4) sizes->heights.erase(sizes->heights.begin());
  sizes->heights.emplace_back(width, height);
  return height;
}

bool MeasuredLabel::measuredByQt() const {
  const QString& shown = text();
  return shown.isEmpty() || textFormat() != Qt::PlainText || buddy() != nullptr || (alignment() & Qt::AlignJustify) ||
         (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) || shown.contains(u'\t') ||
         shown.contains(QChar(0x9c)) || !pixmap().isNull() || !picture().isNull() || movie() != nullptr;
}

MeasuredLabel::Sizes* MeasuredLabel::measured() const {
  if (measuredByQt()) return nullptr;
  ensurePolished();
  Key key{text(), font(), contentsMargins(), margin(), indent(), frameWidth(), alignment(), wordWrap(), minimumSize(), maximumSize()};
  if (sizes_ && sizes_->key == key) return sizes_.get();
  sizes_ = std::make_unique<Sizes>();
  sizes_->key = std::move(key);
  sizes_->line = sharedBounds(QWIDGETSIZE_MAX);
  sizes_->hint = sizeForWidth(*sizes_, -1);
  if (!wordWrap()) {
    // Unwrapped, the text's bounds are the same whatever the width.
    sizes_->minimum = sizes_->hint;
  } else {
    QSize minimum(sizeForWidth(*sizes_, 0).width(), sizeForWidth(*sizes_, QWIDGETSIZE_MAX).height());
    minimum.setHeight(std::min(minimum.height(), sizes_->hint.height()));
    sizes_->minimum = minimum;
  }
  return sizes_.get();
}

// The flags the label measures its text with; centring left out, as the label does, since it only
// moves the bounds.
int MeasuredLabel::flags() const {
  const Qt::Alignment align = QStyle::visualAlignment(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
  int flags = static_cast<int>(align & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextExpandTabs;
  if (wordWrap()) flags |= Qt::TextWordWrap;
  return flags;
}

// The bounds of the text wrapped at `width`: those of its one line wherever that line fits, and
// those of its lines at a width already laid out wherever they all fit and the width is no wider.
// Lines are filled word by word: a narrower width that still holds the widest line breaks each
// line where the next word did not fit the wider one either.
QRect MeasuredLabel::textBounds(Sizes& sizes, int width) const {
  if (!wordWrap() || sizes.line.width() <= width) return sizes.line;
  for (const Sizes::Wrapped& known : sizes.wrapped)
    if (known.from <= width && width <= known.to) return known.bounds;
  const QRect bounds = sharedBounds(width);
  if (sizes.wrapped.size() == 8) sizes.wrapped.erase(sizes.wrapped.begin());
  sizes.wrapped.push_back({std::min(bounds.width(), width), width, bounds});
  return bounds;
}

// The text's bounds wrapped at `width`, from the lines any label of the process laid out for the
// same text, font and flags where they answer the width; else laid out now and kept there.
QRect MeasuredLabel::sharedBounds(int width) const {
  const QFontMetrics metrics = fontMetrics();
  const WrappedKey key{text(), font(), static_cast<int>(metrics.fontDpi()), flags()};
  QHash<WrappedKey, WrappedLines>& shared = sharedWrappedLines();
  auto found = shared.find(key);
  if (found != shared.end())
    for (const WrappedLines::Known& known : found->known)
      if (known.from <= width && width <= known.to) return known.bounds;
  const QRect bounds = metrics.boundingRect(0, 0, width, 2000, flags(), text());
  if (found == shared.end()) {
    if (shared.size() >= sharedTexts) shared.clear();
    found = shared.insert(key, WrappedLines{});
  }
  if (found->known.size() == sharedWidthsPerText) found->known.erase(found->known.begin());
  found->known.push_back({std::min(bounds.width(), width), width, bounds});
  return bounds;
}

void MeasuredLabel::prepareWrapped(const QString& text, const QFont& font, int narrowest, int widest) {
  MeasuredLabel label;
  showAsPlainText(&label);
  label.setText(text);
  label.setWordWrap(true);
  label.setFont(font);
  Sizes* sizes = label.measured();
  if (!sizes) return;
  label.minimumSizeHint();
  // Each width laid out answers every width down to that of its widest line: the next one to lay
  // out is just narrower.
  for (int width = widest; width >= narrowest;) {
    const QRect bounds = label.textBounds(*sizes, width);
    width = std::min(width, bounds.width()) - 1;
  }
}

// The label's size when `width` wide (-1: the width it would choose), as Qt's label works it out.
QSize MeasuredLabel::sizeForWidth(Sizes& sizes, int width) const {
  if (minimumWidth() > 0) width = std::max(width, minimumWidth());
  const QMargins contents = contentsMargins();
  const QSize contentsMargin(contents.left() + contents.right(), contents.top() + contents.bottom());
  int hextra = 2 * margin();
  int vextra = hextra;
  const QFontMetrics metrics = fontMetrics();
  const Qt::Alignment align = QStyle::visualAlignment(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
  int m = indent();
  if (m < 0 && frameWidth()) m = metrics.horizontalAdvance(u'x') - margin() * 2;
  if (m > 0) {
    if ((align & Qt::AlignLeft) || (align & Qt::AlignRight)) hextra += m;
    if ((align & Qt::AlignTop) || (align & Qt::AlignBottom)) vextra += m;
  }
  const bool tryWidth = width < 0 && wordWrap();
  if (tryWidth)
    width = std::min(metrics.averageCharWidth() * 80, maximumSize().width());
  else if (width < 0)
    width = 2000;
  width -= hextra + contentsMargin.width();
  QRect bounds = textBounds(sizes, width);
  if (tryWidth && bounds.height() < 4 * metrics.lineSpacing() && bounds.width() > width / 2) bounds = textBounds(sizes, width / 2);
  if (tryWidth && bounds.height() < 2 * metrics.lineSpacing() && bounds.width() > width / 4) bounds = textBounds(sizes, width / 4);
  return (QSize(bounds.width() + hextra, bounds.height() + vextra) + contentsMargin).expandedTo(minimumSize());
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new MeasuredLabel(parent);
  showAsPlainText(label);
  label->setText(text);
  return label;
}

QLabel* plainLabel(QWidget* parent) { return plainLabel(QString(), parent); }

QString boundedMessage(const QString& text) { return QString::fromStdString(Unicode::boundedMessage(text.toStdString())); }

void setPlainTexts(QMessageBox* box, const QString& text, const QString& informativeText) {
  box->setTextFormat(Qt::PlainText);
  box->setText(boundedMessage(text));
  if (informativeText.isEmpty()) return;
  // The informative text's label is made by its first text: made with a harmless one, set to
  // plain text, then given the real one.
  box->setInformativeText(QStringLiteral(" "));
  for (QLabel* label : box->findChildren<QLabel*>()) showAsPlainText(label);
  box->setInformativeText(boundedMessage(informativeText));
}

QString plainToolTip(const QString& text) {
  // A name may be 100,000 characters long: its tooltip would cover the screen and more.
  const QString shown =
      text.size() <= toolTipCharacters ? text : QString::fromStdString(Unicode::shortened(text.toStdString(), toolTipCharacters));
  // A text that Qt would not take for markup is shown as it is already.
  return Qt::mightBeRichText(shown) ? Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal) : shown;
}

}  // namespace kadrill
