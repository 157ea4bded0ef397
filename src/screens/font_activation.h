#pragma once
// Trying a font out in other programs while it is being drawn: the service builds a TrueType test
// font from a document, places it in the user's fonts folder, registers it, and builds and
// registers it again one second after the font last changed. It takes one font back on request,
// every font when the app quits, and at launch removes the test fonts a crashed run left behind.
//
// Everything runs on the main thread except the builds, which run in the background on a copy of
// the document; their results come back through a guard, so a service that is gone drops them.
// The fields change only through the operations (and the library window's dismissal of
// lastError), and each field's signal fires only when its value really changed.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/pixel_font_document.h"
#include "platform/codec.h"
#include "platform/date.h"
#include "platform/font_registrar.h"
#include "platform/test_font_folders.h"
#include "platform/uuid.h"
#include "runtime/scheduler.h"

namespace kadrill {

// What a test font is built with; the export screen makes it from its own settings.
struct ActivationOptions {
  std::string familyName;
  bool variable = false;
  bool connected = false;
  bool italic = false;
  // The family is the font's own name (no family of its own was typed): a rename, wherever it is
  // made, renames the registered family at the next rebuild.
  bool familyFollowsName = false;

  friend bool operator==(const ActivationOptions&, const ActivationOptions&) = default;
};

// The family a font is known by when no other is given: its name, or "Font" when that is blank
// (a font file needs a family).
std::string familyNameOf(const PixelFontDocument& font);

class FontActivation : public QObject {
  Q_OBJECT

 public:
  // One registered test font.
  struct Registration {
    std::filesystem::path url;
    ActivationOptions options;
    Date builtFrom;  // the document's modifiedAt when it was built
    // The document itself: edits in one second share their date, and only the content tells the
    // built state from a later one of that second.
    std::optional<PixelFontDocument> builtState;

    friend bool operator==(const Registration&, const Registration&) = default;
  };
  struct Activation {
    std::string family;
    Date at;

    friend bool operator==(const Activation&, const Activation&) = default;
  };

  // nullopt folders: the user has no home folder; every write then fails and is reported.
  FontActivation(Scheduler& scheduler, FontRegistrar& registrar, std::optional<TestFontFolders> folders, QObject* parent = nullptr);
  ~FontActivation() override;

  // ---- fields
  const std::set<Uuid>& active() const { return active_; }
  const std::optional<Activation>& lastActivated() const { return lastActivated_; }
  const std::optional<Date>& lastRefreshed() const { return lastRefreshed_; }
  const std::optional<std::string>& lastError() const { return lastError_; }
  // The library window clears the error when its banner is dismissed.
  void setLastError(std::optional<std::string> error);
  const std::map<Uuid, Registration>& registered() const { return registered_; }
  // The most recently scheduled refresh; it is never reset.
  std::optional<Scheduler::TimerId> pendingRefresh() const { return pendingRefresh_; }

  // ---- operations
  // Unregisters and deletes every test font file in the folder; once, right after creation.
  void purgeLeftovers();
  void toggle(const PixelFontDocument& font, const ActivationOptions& options);
  void update(const PixelFontDocument& font, const ActivationOptions& options);
  void deactivate(const Uuid& fontId);
  void deactivate(const PixelFontDocument& font) { deactivate(font.id); }
  void deactivateAll();
  // With the library's whole list of fonts whenever the (id, modifiedAt) pairs or a font's content change.
  void fontsChanged(const std::vector<PixelFontDocument>& fonts);
  // Builds, writes and registers one test font; the outcome shows in the fields later.
  void activate(const PixelFontDocument& font, const ActivationOptions& options, bool refresh);
  // The folder of registered test fonts, created when missing; empty without a home folder.
  std::filesystem::path folderURL() const;

  // The message of a registration the registrar refused without saying why.
  static constexpr const char* notRegisteredMessage = "The font could not be registered.";

 signals:
  void activeChanged();
  void lastActivatedChanged();
  void lastRefreshedChanged();
  void lastErrorChanged();
  void registeredChanged();

 private:
  class Notifier;
  // Counts turn-offs; an activation remembers the count it started at and drops its result
  // when its font (or every font) was turned off since.
  using Ticket = std::uint64_t;
  struct BuildOutcome;

  void startActivation(const PixelFontDocument& font, const ActivationOptions& options, bool refresh, Ticket ticket);
  void finishBuild(const PixelFontDocument& built, const ActivationOptions& options, bool refresh, Ticket ticket, BuildOutcome outcome);
  void registerBuilt(const PixelFontDocument& built, const ActivationOptions& options, bool refresh, const Bytes& bytes);
  void refreshStale(const std::vector<PixelFontDocument>& stale);
  // Unregisters the font's current test build and deletes its file; not a turn-off.
  void dropRegistration(const Uuid& fontId);
  bool turnedOffSince(const Uuid& fontId, Ticket ticket) const;
  // A file name of the font that this process has not used before.
  std::string nextFileName(const Uuid& fontId);

  Scheduler& scheduler_;
  FontRegistrar& registrar_;
  std::optional<TestFontFolders> folders_;

  std::set<Uuid> active_;
  std::optional<Activation> lastActivated_;
  std::optional<Date> lastRefreshed_;
  std::optional<std::string> lastError_;
  std::map<Uuid, Registration> registered_;
  std::optional<Scheduler::TimerId> pendingRefresh_;

  Ticket turnOffs_ = 0;
  Ticket allTurnedOffAt_ = 0;
  std::map<Uuid, Ticket> turnedOffAt_;
  std::map<Uuid, std::int64_t> lastMilliseconds_;
  int notifyDepth_ = 0;
};

}  // namespace kadrill
