#pragma once
// A character's behaviour states: plain objects, made anew at every change. In the sandbox state
// (auto-attack off) the character is a passive ragdoll; in the attack state it fights through an
// attack updater chosen by the weapon it holds; in the get-weapon state it walks to the nearest
// free weapon, which picks it up by contact.
#include <memory>
#include <string>

namespace bb::game {

class RagdollController;
class RagdollAttackUpdater;

class RagdollControllerState {
 public:
  virtual ~RagdollControllerState() = default;
  virtual void enterState(RagdollController& controller) { ownerController = &controller; }
  virtual void updateState(RagdollController& /*controller*/) {}
  virtual void exitState(RagdollController& /*controller*/) {}
  virtual const char* name() const = 0;

  RagdollController* ownerController = nullptr;
};

class RagdollSandboxState : public RagdollControllerState {
 public:
  const char* name() const override { return "sandbox"; }
};

class RagdollAttackState : public RagdollControllerState {
 public:
  RagdollAttackState();
  ~RagdollAttackState() override;
  void enterState(RagdollController& controller) override;
  void updateState(RagdollController& controller) override;
  const char* name() const override { return "attack"; }

  // None for a weapon kind no updater drives (the fighter then stands).
  std::unique_ptr<RagdollAttackUpdater> attackUpdater;
};

class RagdollGetWeaponState : public RagdollControllerState {
 public:
  void updateState(RagdollController& controller) override;
  const char* name() const override { return "getWeapon"; }
};

}  // namespace bb::game
