#pragma once
// Work that finishes later than it started (a background job's result, an answer from the store)
// may find its owner gone. The owner keeps a LifetimeToken as a member; each callback carries a
// guard from it and asks the guard for the owner before touching it: once the owner (and so its
// token) is destroyed, every guard answers nullptr. Main-thread use only, like the callbacks.

#include <memory>

namespace kadrill {

template <class Owner>
class LifetimeToken {
 public:
  class Guard {
   public:
    // The owner while it lives; nullptr once it is gone.
    Owner* get() const {
      const std::shared_ptr<Owner* const> held = owner_.lock();
      return held ? *held : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }

   private:
    friend class LifetimeToken;
    explicit Guard(std::weak_ptr<Owner* const> owner) : owner_(std::move(owner)) {}
    std::weak_ptr<Owner* const> owner_;
  };

  explicit LifetimeToken(Owner& owner) : owner_(std::make_shared<Owner* const>(&owner)) {}
  // A token names one owner: it is neither copied nor moved with it.
  LifetimeToken(const LifetimeToken&) = delete;
  LifetimeToken& operator=(const LifetimeToken&) = delete;

  Guard guard() const { return Guard(owner_); }

 private:
  std::shared_ptr<Owner* const> owner_;
};

}  // namespace kadrill
