#pragma once
// A user's text — a font's name, family, designer, licence, copyright, a group's name, a glyph
// key, a file name, a sample — is shown as the text itself. Qt reads a label's, a message box's
// and a tooltip's text as markup when it looks like markup, so "A<b>B</b>" would turn bold and
// "<img src=x>" would make Qt open the file x (and hang for good on a FIFO). Every widget that
// shows such a text is made here, or goes through here, so that none of them reads markup.

#include <QLabel>
#include <QString>
#include <memory>
#include <string_view>

class QMessageBox;
class QWidget;

namespace kadrill {

// A user's text as one line of the screen shows it: control characters other than line feed and
// tab, and the bidi format characters, read "U+XXXX", so that no name can vanish or steer the
// line; bytes that are not UTF-8 read U+FFFD.
QString userText(std::string_view text);
QString userText(const QString& text);
// A user's text shown on one line (a name in a list row): as userText, and a tab or line feed
// reads "U+0009" or "U+000A" too, so that the name cannot leave its row.
QString userLine(std::string_view text);

// A user's text joined into a sentence ("Recovered as “…”"): as userText, cut after
// `maximumCharacters` user-perceived characters with "…", and isolated between FSI and PDI so
// that its own direction cannot reorder the sentence around it.
QString isolatedName(std::string_view text, int maximumCharacters = 60);
QString isolatedName(const QString& text, int maximumCharacters = 60);

// A label that lays its text out as few times as its sizes need. Qt's label lays the text out
// for each size it is asked: three to five times for its two size hints (the width of about 80
// characters, narrowed while the text stays short; one line; the longest word) and once more for
// each width a layout asks the height for, while a screen comes up many times over for the same
// width. This one measures with the same font metrics in the same way, but a text that is not
// wrapped is laid out once for all its sizes, and a wrapped text as one line, which answers every
// width at which that line fits. A label that Qt measures another way (an interactive or rich
// text, a buddy's shortcut, justified, empty, with tabs or length variants, a picture) is left to
// Qt.
class MeasuredLabel : public QLabel {
 public:
  explicit MeasuredLabel(QWidget* parent = nullptr);
  ~MeasuredLabel() override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

  // Lays out, ahead of any label that shows it, the text in the font wrapped at every width from
  // `widest` down to `narrowest`, and at the widths its size hints ask: a word-wrapped label of
  // that text and font, shown later, finds its lines already laid out at those widths (the
  // layouts are kept for the whole process, for the few texts that are prepared or shown).
  static void prepareWrapped(const QString& text, const QFont& font, int narrowest, int widest);

 private:
  struct Key;
  struct Sizes;
  bool measuredByQt() const;
  Sizes* measured() const;
  int flags() const;
  QRect textBounds(Sizes& sizes, int width) const;
  QRect sharedBounds(int width) const;
  QSize sizeForWidth(Sizes& sizes, int width) const;

  mutable std::unique_ptr<Sizes> sizes_;
};

// A label that shows its text as plain text, whatever it holds (it never reads markup, opens no
// link and loads no image), measured as MeasuredLabel measures.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);
QLabel* plainLabel(QWidget* parent = nullptr);
// Makes a label made elsewhere (a subclass, a header) show its text as plain text.
void showAsPlainText(QLabel* label);
// A message an alert shows with the names and paths it quotes cut short, and the whole bounded
// (Unicode::boundedMessage), so that no alert grows past the screen.
QString boundedMessage(const QString& text);
// Gives a message box its text and informative text (none when empty) as plain text, each
// bounded as boundedMessage does: set apart, the informative text's label would read markup,
// since the box's text format does not reach it.
void setPlainTexts(QMessageBox* box, const QString& text, const QString& informativeText = {});

// A tooltip that shows `text` as it is: tooltips have no text format of their own, so the text
// is escaped into markup that reads as the text. A text longer than `toolTipCharacters`
// user-perceived characters is cut there with "…".
inline constexpr int toolTipCharacters = 300;
QString plainToolTip(const QString& text);

}  // namespace kadrill
