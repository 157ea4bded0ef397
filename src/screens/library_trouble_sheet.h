#pragma once
// The sheet of damaged library files: for each file the store could not load it says what is
// left in it, in plain sentences, and offers to recover the drawing as a new font, to move the
// file aside, or to show it in the file manager. Another copy of a font of the library is listed
// as the copy it is, to move aside or show. Nothing here deletes or rewrites a file.
//
// LibraryTroubleModel holds the sheet's state for one presentation and its actions; the widget
// LibraryTroubleSheet lays it out. Main thread only.

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "library/font_store_values.h"
#include "model/document_recovery.h"
#include "screens/file_manager.h"

class QLabel;
class QVBoxLayout;

namespace kadrill {

class FontStore;

class LibraryTroubleModel {
 public:
  // A file of the library read whole; throws when it cannot be read.
  using Reader = std::function<std::string(const std::filesystem::path&)>;
  using Reveal = std::function<void(const std::filesystem::path&)>;
  using OnRecovered = std::function<void(const PixelFontDocument&)>;

  enum class FileState { waiting, examining, diagnosed, recovered };

  // The reader defaults to the store's guarded read of library files, the reveal to the file
  // manager over the session bus.
  LibraryTroubleModel(FontStore& store, OnRecovered onRecovered, Reader reader = {}, Reveal reveal = {});

  FontStore& store() const { return store_; }
  const std::map<std::string, DocumentRecovery::Diagnosis>& diagnoses() const { return diagnoses_; }
  const std::set<std::string>& checking() const { return checking_; }
  const std::map<std::string, std::string>& recovered() const { return recovered_; }
  // Why the last "Move aside" of the file did not move it; nothing when it did or was not tried.
  std::optional<std::string> moveFailure(const std::string& name) const;
  static std::string moveFailureText(const std::string& reason);
  FileState state(const std::string& name) const;

  // Examines the file once per presentation: reads it, diagnoses it, keeps the diagnosis.
  void diagnoseTask(const std::string& name);

  // What the sheet says about a diagnosis.
  static std::string diagnosisText(const DocumentRecovery::Diagnosis& diagnosis);
  // A document key as words: its label when it has one, else split before capitals, lowercased.
  static std::string readableName(const std::string& key);
  // The salvaged font's name for a damaged file, else the file name.
  std::string sectionTitle(const std::string& name) const;
  // What the sheet says about another copy of a font of the library, which is no damaged file
  // (the names as the screen shows them).
  static std::string copyText(const std::string& fileName, const std::string& fontName);
  // The sheet's title for the files listed: damaged ones, copies, or both.
  static std::string sheetTitle(const std::vector<UnreadableFile>& files);
  // The diagnosis offers a recovery: damaged with at least one glyph read back.
  bool offersRecovery(const std::string& name) const;
  static std::string recoverTitle(std::int64_t glyphs);
  static std::string recoveredLabel(const std::string& fontName);

  void recover(const UnreadableFile& file);
  void moveAside(const UnreadableFile& file);
  void showInFileManager(const UnreadableFile& file);

 private:
  FontStore& store_;
  OnRecovered onRecovered_;
  Reader reader_;
  Reveal reveal_;
  std::map<std::string, DocumentRecovery::Diagnosis> diagnoses_;
  std::set<std::string> checking_;
  std::map<std::string, std::string> recovered_;
  std::map<std::string, std::string> moveFailures_;
};

class LibraryTroubleSheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr int sheetMinimumWidth = 520;
  static constexpr int sheetMinimumHeight = 420;

  // `onDone` closes the sheet ("Done").
  LibraryTroubleSheet(FontStore& store, LibraryTroubleModel::OnRecovered onRecovered, std::function<void()> onDone,
                      QWidget* parent = nullptr);
  // With a model made by the caller (tests give it their own reader and reveal).
  LibraryTroubleSheet(std::unique_ptr<LibraryTroubleModel> model, std::function<void()> onDone, QWidget* parent = nullptr);
  ~LibraryTroubleSheet() override;

  LibraryTroubleModel& model() const { return *model_; }

 private:
  void rebuild();
  QWidget* makeSection(const UnreadableFile& file);

  std::unique_ptr<LibraryTroubleModel> model_;
  std::function<void()> onDone_;
  QVBoxLayout* body_ = nullptr;
  QWidget* content_ = nullptr;
  QLabel* title_ = nullptr;
};

}  // namespace kadrill
