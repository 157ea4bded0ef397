#pragma once
// The long-lived services of the application, each made once per process in a fixed order:
// the library store, the version store, the test-font activation (cleared of an earlier run's
// leftovers before anything else is made), the editor's tool selection, the command palette and
// the software updater.

#include <functional>
#include <memory>

#include "app/activation_service.h"
#include "app/software_updates.h"
#include "editor/editor_clipboards.h"
#include "editor/editor_tool.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "ui/command_palette.h"

namespace kadrill {

class Scheduler;
class Settings;

struct ApplicationServices {
  std::unique_ptr<FontStore> store;
  std::unique_ptr<FontVersionStore> history;
  std::unique_ptr<ActivationService> activation;
  std::unique_ptr<EditorToolSelection> tools;
  // One pair for the whole application, shared by every editor.
  std::unique_ptr<EditorClipboards> clipboards = std::make_unique<EditorClipboards>();
  std::unique_ptr<CommandPalette> palette;
  std::unique_ptr<SoftwareUpdates> updates;
};

// How each service is made; the default makers are the application's own.
struct ServiceMakers {
  std::function<std::unique_ptr<FontStore>()> store;
  std::function<std::unique_ptr<FontVersionStore>()> history;
  std::function<std::unique_ptr<ActivationService>()> activation;
  std::function<std::unique_ptr<EditorToolSelection>()> tools;
  std::function<std::unique_ptr<CommandPalette>()> palette;
  std::function<std::unique_ptr<SoftwareUpdates>()> updates;

  // The stores on the user's Documents folder; the scheduler and settings outlive the services.
  static ServiceMakers standard(Scheduler& scheduler, Settings& settings);
};

// Calls each maker once, in the order of ApplicationServices, and purges the activation's
// leftovers right after making it. A maker's exception (no Documents folder) passes through.
ApplicationServices createServices(const ServiceMakers& makers);

}  // namespace kadrill
