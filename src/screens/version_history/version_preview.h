#pragma once
// The preview sheet of one version, 460 × 440: the version title with "Done" above; below, the
// version's state of the font setting "Hamburgefonts 123" (only what it can draw) in white on
// the ink panel, the summary, and the rows Saved, Glyphs and Grid. A snapshot that cannot be
// read shows "Version unreadable" instead. Nothing in it can be edited.
//
// The snapshot is read and decoded in the background unless the store holds it in memory; the
// sheet shows its title at once and the rest when the snapshot arrives.

#include <QWidget>
#include <functional>

#include "screens/version_history/version_history_model.h"

class QLabel;

namespace kadrill {

class PixelTextPreviewWidget;
class SheetCloseButton;
class UnavailableNotice;

class VersionPreview : public QWidget {
  Q_OBJECT

 public:
  static constexpr int sheetWidth = 460;
  static constexpr int sheetHeight = 440;

  // `dismiss` closes the sheet ("Done" and Escape).
  VersionPreview(const FontVersion& version, const FontVersionStore& history, const DateLocale& dates, std::function<void()> dismiss,
                 QWidget* parent = nullptr);

  const VersionPreviewContent& content() const { return content_; }
  // The snapshot has arrived (readable or not) and the sheet shows it.
  bool isLoaded() const { return loaded_; }
  QLabel* titleLabel() const { return title_; }
  SheetCloseButton* doneButton() const { return done_; }
  // With a readable snapshot.
  PixelTextPreviewWidget* proof() const { return proof_; }
  QLabel* summaryLabel() const { return summary_; }
  // The value of a row: "Saved", "Glyphs" or "Grid".
  QLabel* valueLabel(const QString& label) const;
  // Without one.
  UnavailableNotice* unreadableNotice() const { return unreadable_; }

 private:
  QWidget* buildDetails();
  void showContent(VersionPreviewContent content);
  void closeSheet();

  VersionPreviewContent content_;
  std::function<void()> dismiss_;
  QLabel* title_ = nullptr;
  SheetCloseButton* done_ = nullptr;
  PixelTextPreviewWidget* proof_ = nullptr;
  QLabel* summary_ = nullptr;
  UnavailableNotice* unreadable_ = nullptr;
  QWidget* body_ = nullptr;
  bool loaded_ = false;
};

}  // namespace kadrill
