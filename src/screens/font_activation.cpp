#include "screens/font_activation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

#include "fontfile/true_type_builder.h"
#include "model/document_difference.h"
#include "platform/file_io.h"
#include "platform/unicode.h"

namespace kadrill {
namespace {

// Whole numbers from times that may come from a damaged file: never a conversion out of range.
std::int64_t truncatedToInt64(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<std::int64_t>(std::clamp(std::trunc(value), -9.0e18, 9.0e18));
}

// The seconds from the font's creation to now; the builder writes them into the font's version
// and unique names, so that programs tell one test build from the next.
std::int64_t testBuildNumber(Date createdAt) { return truncatedToInt64(Clock::now().secondsSince1970 - createdAt.secondsSince1970); }

std::int64_t millisecondsNow() { return std::max<std::int64_t>(0, truncatedToInt64(Clock::now().secondsSince1970 * 1000)); }

constexpr const char* noFolderMessage = "The font could not be written: there is no home folder to keep test fonts in.";

}  // namespace

struct FontActivation::BuildOutcome {
  std::optional<Bytes> bytes;
  std::string error;  // when there are no bytes
};

// Notes the fields when the outermost operation starts and, when it ends, signals each field
// whose value differs: a change undone within one step (a registration replaced by the next)
// signals nothing for the fields that end as they were.
class FontActivation::Notifier {
 public:
  explicit Notifier(FontActivation& service) : service_(service), outermost_(service.notifyDepth_++ == 0) {
    if (!outermost_) return;
    active_ = service.active_;
    lastActivated_ = service.lastActivated_;
    lastRefreshed_ = service.lastRefreshed_;
    lastError_ = service.lastError_;
    registered_ = service.registered_;
  }
  ~Notifier() {
    --service_.notifyDepth_;
    if (!outermost_) return;
    if (service_.active_ != active_) emit service_.activeChanged();
    if (service_.lastActivated_ != lastActivated_) emit service_.lastActivatedChanged();
    if (service_.lastRefreshed_ != lastRefreshed_) emit service_.lastRefreshedChanged();
    if (service_.lastError_ != lastError_) emit service_.lastErrorChanged();
    if (service_.registered_ != registered_) emit service_.registeredChanged();
  }
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

 private:
  FontActivation& service_;
  bool outermost_;
  std::set<Uuid> active_;
  std::optional<Activation> lastActivated_;
  std::optional<Date> lastRefreshed_;
  std::optional<std::string> lastError_;
  std::map<Uuid, Registration> registered_;
};

FontActivation::FontActivation(Scheduler& scheduler, FontRegistrar& registrar, std::optional<TestFontFolders> folders, QObject* parent)
    : QObject(parent), scheduler_(scheduler), registrar_(registrar), folders_(std::move(folders)) {}

// Registrations outlive the process by design (quitting unregisters through deactivateAll), and
// the pending refresh finds the service gone through its guard.
FontActivation::~FontActivation() = default;

void FontActivation::setLastError(std::optional<std::string> error) {
  Notifier notify(*this);
  lastError_ = std::move(error);
}

std::filesystem::path FontActivation::folderURL() const {
  if (!folders_) return {};
  std::error_code ignored;  // among them: it exists already; a write that follows reports the rest
  std::filesystem::create_directories(folders_->fonts, ignored);
  return folders_->fonts;
}

void FontActivation::purgeLeftovers() {
  const std::filesystem::path folder = folderURL();
  if (folder.empty()) return;
  // A file staged by a run that ended before moving it in was never registered; it goes too.
  const std::pair<std::filesystem::path, bool> places[] = {{folder, true}, {folders_->staging, false}};
  for (const auto& [place, registeredThere] : places) {
    std::error_code listing;
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator entry(place, listing), end; !listing && entry != end; entry.increment(listing)) {
      if (entry->path().extension() == ".ttf") leftovers.push_back(entry->path());
    }
    for (const std::filesystem::path& file : leftovers) {
      if (registeredThere) registrar_.unregisterFont(file);
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  }
}

std::string familyNameOf(const PixelFontDocument& font) { return Unicode::trimmed(font.name).empty() ? std::string("Font") : font.name; }

void FontActivation::toggle(const PixelFontDocument& font, const ActivationOptions& options) {
  if (active_.contains(font.id)) {
    deactivate(font.id);
    return;
  }
  scheduler_.post([guard = lifetime_.guard(), font, options, ticket = turnOffs_] {
    if (FontActivation* self = guard.get()) self->startActivation(font, options, false, ticket);
  });
}

void FontActivation::update(const PixelFontDocument& font, const ActivationOptions& options) {
  if (!active_.contains(font.id)) return;
  if (auto entry = registered_.find(font.id); entry != registered_.end() && entry->second.options == options) return;
  scheduler_.post([guard = lifetime_.guard(), font, options, ticket = turnOffs_] {
    if (FontActivation* self = guard.get()) self->startActivation(font, options, false, ticket);
  });
}

void FontActivation::activate(const PixelFontDocument& font, const ActivationOptions& options, bool refresh) {
  startActivation(font, options, refresh, turnOffs_);
}

void FontActivation::deactivate(const Uuid& fontId) {
  Notifier notify(*this);
  turnedOffAt_[fontId] = ++turnOffs_;
  dropRegistration(fontId);
}

void FontActivation::deactivateAll() {
  Notifier notify(*this);
  if (pendingRefresh_) scheduler_.cancel(*pendingRefresh_);
  allTurnedOffAt_ = ++turnOffs_;
  for (const auto& [fontId, registration] : registered_) {
    registrar_.unregisterFont(registration.url);
    std::error_code ignored;
    std::filesystem::remove(registration.url, ignored);
  }
  registered_.clear();
  active_.clear();
}

void FontActivation::fontsChanged(const std::vector<PixelFontDocument>& fonts) {
  if (registered_.empty()) return;
  std::vector<PixelFontDocument> stale;
  for (const PixelFontDocument& font : fonts) {
    auto entry = registered_.find(font.id);
    if (entry == registered_.end()) continue;
    const Registration& built = entry->second;
    if (built.builtFrom != font.modifiedAt || (built.builtState && !DocumentDifference::between(*built.builtState, font).empty()))
      stale.push_back(font);
  }
  if (stale.empty()) return;
  if (pendingRefresh_) scheduler_.cancel(*pendingRefresh_);
  // The wait gathers a quick series of edits into one rebuild, one second after the last.
  pendingRefresh_ = scheduler_.postAfter(1.0, [guard = lifetime_.guard(), stale = std::move(stale)] {
    if (FontActivation* self = guard.get()) self->refreshStale(stale);
  });
}

void FontActivation::refreshStale(const std::vector<PixelFontDocument>& stale) {
  for (const PixelFontDocument& font : stale) {
    auto entry = registered_.find(font.id);
    if (entry == registered_.end()) continue;  // turned off during the wait
    ActivationOptions options = entry->second.options;
    if (options.familyFollowsName) options.familyName = familyNameOf(font);
    scheduler_.post([guard = lifetime_.guard(), font, options = std::move(options), ticket = turnOffs_] {
      if (FontActivation* self = guard.get()) self->startActivation(font, options, true, ticket);
    });
  }
}

void FontActivation::startActivation(const PixelFontDocument& font, const ActivationOptions& options, bool refresh, Ticket ticket) {
  if (turnedOffSince(font.id, ticket)) return;
  const std::int64_t buildNumber = testBuildNumber(font.createdAt);
  scheduler_.runInBackground(
      lifetime_,
      [font, options, buildNumber]() -> BuildOutcome {
        try {
          const TrueTypeBuilder builder{.doc = font,
                                        .familyName = options.familyName,
                                        .variable = options.variable,
                                        .connected = options.connected,
                                        .colorFallback = ColorFallback::allInk,
                                        .colorLayer = std::nullopt,
                                        .italic = options.italic,
                                        .weight = 400,
                                        .testBuild = buildNumber};
          return {builder.build(FontFormat::ttf), {}};
        } catch (const FontBuildError& failure) {
          return {std::nullopt, failure.errorDescription()};
        }
      },
      [this, built = font, options, refresh, ticket](BackgroundResult<BuildOutcome> outcome) {
        finishBuild(built, options, refresh, ticket,
                    outcome ? std::move(*outcome) : BuildOutcome{std::nullopt, outcome.failureText("The font could not be built.")});
      });
}

void FontActivation::finishBuild(const PixelFontDocument& built, const ActivationOptions& options, bool refresh, Ticket ticket,
                                 BuildOutcome outcome) {
  const Uuid& fontId = built.id;
  // A font turned off while it was being built stays off, and no file of it is written.
  if (turnedOffSince(fontId, ticket)) return;
  Notifier notify(*this);
  if (!outcome.bytes) {
    lastError_ = std::move(outcome.error);  // an earlier registration stays
    return;
  }
  registerBuilt(built, options, refresh, *outcome.bytes);
}

void FontActivation::registerBuilt(const PixelFontDocument& built, const ActivationOptions& options, bool refresh, const Bytes& bytes) {
  Notifier notify(*this);
  const Uuid& fontId = built.id;
  const std::filesystem::path folder = folderURL();
  if (folder.empty()) {
    lastError_ = noFolderMessage;
    return;
  }
  const std::string name = nextFileName(fontId);
  const std::filesystem::path file = folder / name;
  // Written whole outside the fonts tree and moved in, so no fontconfig client reads a partial
  // file; the move never replaces a file that is already there.
  const std::filesystem::path staged = folders_->staging / name;
  try {
    std::error_code ignored;
    std::filesystem::create_directories(folders_->staging, ignored);
    FileIO::writeAtomically(staged, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    try {
      FileIO::moveNoReplace(staged, file);
    } catch (const FileError&) {
      std::filesystem::remove(staged, ignored);
      throw;
    }
  } catch (const FileError& failure) {
    lastError_ = failure.what();  // an earlier registration stays
    return;
  }

  dropRegistration(fontId);
  const RegistrationResult result = registrar_.registerFont(file);
  if (!result.registered) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    lastError_ = result.errorDescription.value_or(notRegisteredMessage);
    return;
  }
  registered_[fontId] = Registration{file, options, built.modifiedAt, built};
  active_.insert(fontId);
  lastError_.reset();
  if (refresh) {
    lastRefreshed_ = Clock::now();
  } else {
    lastActivated_ = Activation{options.familyName, Clock::now()};
  }
}

void FontActivation::dropRegistration(const Uuid& fontId) {
  auto entry = registered_.find(fontId);
  if (entry == registered_.end()) return;
  registrar_.unregisterFont(entry->second.url);
  std::error_code ignored;
  std::filesystem::remove(entry->second.url, ignored);
  registered_.erase(entry);
  active_.erase(fontId);
}

bool FontActivation::turnedOffSince(const Uuid& fontId, Ticket ticket) const {
  if (allTurnedOffAt_ > ticket) return true;
  auto turnedOff = turnedOffAt_.find(fontId);
  return turnedOff != turnedOffAt_.end() && turnedOff->second > ticket;
}

std::string FontActivation::nextFileName(const Uuid& fontId) {
  // Two builds of one font finishing within the same millisecond still get names of their own.
  const std::int64_t now = millisecondsNow();
  auto [last, first] = lastMilliseconds_.try_emplace(fontId, now);
  if (!first) last->second = std::max(now, last->second + 1);
  return fontId.string() + "-" + std::to_string(last->second) + ".ttf";
}

}  // namespace kadrill

#include "moc_font_activation.cpp"
