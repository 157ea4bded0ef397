#pragma once
// The journal of files written together (FileIO::writeTogether). Before the first of them takes
// its name, the writer puts down in a small hidden file beside them (one in each folder of the
// group) which file goes where: each target, the hidden name its new file waits under, and the
// identities (device and inode) of the new file and of the file it replaces. A writer killed
// while the files take their names leaves the journal behind, unlocked; the next write into that
// folder reads it and settles the group (the rule of a group: all of the new files, or all of the
// old ones) and removes the hidden files. A journal renames or removes only files of its own
// folder, and only those whose identity it names, so a file another program put in a target's
// place meanwhile stays as it is, and a journal put in a folder speaks for no other.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace kadrill::GroupJournal {

struct Entry {
  std::filesystem::path folder;  // absolute
  std::string name;              // the target's name in the folder
  std::string hidden;            // the hidden name the new file waits under
  std::uint64_t device = 0;
  std::uint64_t newInode = 0;
  std::optional<std::uint64_t> oldInode;  // the file it replaces; none: the name is made anew
  bool here = false;                      // in the folder of the journal that lists it
};

// A journal written and locked: locked for as long as its writer lives, so that nobody takes it
// for one a killed writer left. Removed when it goes (the group took its names, or was undone).
class Journal {
 public:
  Journal(int directory, std::string name, UniqueFd file);
  Journal(Journal&&) noexcept = default;
  Journal& operator=(Journal&&) = delete;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  ~Journal();

 private:
  friend Journal write(const std::filesystem::path& folder, int directory, const std::vector<Entry>& entries, bool durable,
                       const std::string& couldNotSave);
  UniqueFd directory_;
  std::string name_;
  UniqueFd file_;
};

// Writes the journal of the group into `folder`, open as `directory`, flushed to disk (with its
// folder entry) when `durable`. Throws FileError with the sentence `couldNotSave` begins.
Journal write(const std::filesystem::path& folder, int directory, const std::vector<Entry>& entries, bool durable,
              const std::string& couldNotSave);

// Settles every group in the folder open as `directory` whose writer is gone: when every target
// holds its new file, the replaced files go; otherwise the group is undone where it can be (each
// target takes back its old file, a name made anew goes), and finished where it cannot (an old
// file that is gone already). The hidden files and the journal go either way.
void settleAbandoned(int directory);

// Whether a name in a folder is a group's journal.
bool isJournalName(std::string_view name);

}  // namespace kadrill::GroupJournal
