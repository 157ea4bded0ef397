/*
 * Separates how the services are made from the order they are made in. The standard makers are
 * closures that build nothing until createServices calls them, so a caller can replace single
 * makers first.
 */
#include "app/application_services.h"

#include "app/font_activation_service.h"

namespace kadrill {

ServiceMakers ServiceMakers::standard(Scheduler& scheduler, Settings& settings) {
  ServiceMakers makers;
  // The closures hold references, so both objects must still exist when the makers are called.
  makers.store = [&scheduler, &settings] { return FontStore::makeDefault(scheduler, settings); };
  makers.history = [&scheduler] { return FontVersionStore::makeDefault(scheduler); };
  makers.activation = [&scheduler] { return std::make_unique<FontActivationService>(scheduler, TestFontFolders::forUser()); };
  makers.tools = [] { return std::make_unique<EditorToolSelection>(); };
  makers.palette = [] { return std::make_unique<CommandPalette>(); };
  makers.updates = [] { return std::make_unique<SoftwareUpdates>(); };
  return makers;
}

ApplicationServices createServices(const ServiceMakers& makers) {
  // The clipboards exist from here on, through their member initializer. If a maker throws, this
  // local releases whatever was already made.
  ApplicationServices services;
  services.store = makers.store();
  services.history = makers.history();
  services.activation = makers.activation();
  services.activation->purgeLeftovers();
  services.tools = makers.tools();
  services.palette = makers.palette();
  services.updates = makers.updates();
  return services;
}

}  // namespace kadrill
