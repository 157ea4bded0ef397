#pragma once
// Leaves nothing half done when the application quits: writes every pending save, then takes
// every test font back out. It never delays a quit. It knows the store and the activation only
// once the main window has been shown, so a quit before that does neither.

namespace kadrill {

class ActivationService;
class FontStore;

class AppDelegate {
 public:
  void setStore(FontStore* store) { store_ = store; }
  void setActivation(ActivationService* activation) { activation_ = activation; }
  FontStore* store() const { return store_; }
  ActivationService* activation() const { return activation_; }

  // Pending saves first, then the test fonts; each only when known. Safe to repeat.
  void terminate();

 private:
  FontStore* store_ = nullptr;
  ActivationService* activation_ = nullptr;
};

}  // namespace kadrill
