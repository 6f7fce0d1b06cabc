// The library as the host sees it: loaded by file name, every module's six entry points
// resolved by their exported names, output sets owned until they go back to the
// FREE_DATA of the module that produced them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "library/library_loader.h"
#include "vexlar/entry_points.h"

namespace cli {

enum class ModuleId { Forward, Inverse, Filter, Loader, Saver, VolumeToLattice, LatticeToVolume };
constexpr int kModuleCount = 7;


struct ModuleEntry {
  const char* name = nullptr;
  VxSetupFunc setup = nullptr;
  VxMainModuleFunc main = nullptr;
  VxHelpFunc help = nullptr;
  VxFreeDataFunc freeData = nullptr;
  VxFreeSetupDataFunc freeSetup = nullptr;
  VxFreeStateFunc freeState = nullptr;
};

// The exported name prefix of a module.
const char* ModuleName(ModuleId id);
// Finds a module by its name (case-insensitive); false when there is none.
bool FindModule(const std::string& name, ModuleId* id);
// "lattice", "volume" or "frequency" for a data type id; "unknown" for any other.
const char* DataTypeName(int32_t typeId);

// A set the library returned, handed back to the producing module's FREE_DATA when the
// owner goes. Move-only.
class OwnedSet {
 public:
  OwnedSet() = default;
  OwnedSet(DataSet* set, VxFreeDataFunc release) : set_(set), release_(release) {}
  OwnedSet(OwnedSet&& other) noexcept;
  OwnedSet& operator=(OwnedSet&& other) noexcept;
  OwnedSet(const OwnedSet&) = delete;
  OwnedSet& operator=(const OwnedSet&) = delete;
  ~OwnedSet() { Reset(); }

  DataSet* get() const { return set_; }
  explicit operator bool() const { return set_ != nullptr; }
  // The record of the first item, or null when the set has none.
  void* FirstRecord() const;
  int32_t FirstTypeId() const;
  void Reset();

 private:
  DataSet* set_ = nullptr;
  VxFreeDataFunc release_ = nullptr;
};

// A block returned by a module's SETUP_FUNC, released through its FREE_SETUP_DATA.
class OwnedSetupBlock {
 public:
  OwnedSetupBlock(SetupBlock* block, VxFreeSetupDataFunc release) : block_(block), release_(release) {}
  OwnedSetupBlock(const OwnedSetupBlock&) = delete;
  OwnedSetupBlock& operator=(const OwnedSetupBlock&) = delete;
  ~OwnedSetupBlock() {
    if (block_ != nullptr) release_(block_);
  }
  SetupBlock* get() const { return block_; }

 private:
  SetupBlock* block_;
  VxFreeSetupDataFunc release_;
};

struct PortInfo {
  int32_t typeId;
  std::string text;
};

struct ModuleInfo {
  int32_t kind;
  std::string name;
  std::string description;
  std::vector<PortInfo> inputs;
  std::vector<PortInfo> outputs;
};

class LibrarySession {
 public:
  // Loads the library at `path` and resolves all 44 entry points; false with a message
  // naming the library (and the first missing name) when it cannot.
  bool Open(const std::string& path, std::string* error);
  const std::string& path() const { return path_; }

  const ModuleEntry& Module(ModuleId id) const { return modules_[static_cast<int>(id)]; }
  // Runs a module's main function on `input`; the result (possibly empty) is owned.
  OwnedSet Run(ModuleId id, SetupBlock* setup, DataSet* input) const;
  // The registry as Get_Modules describes it, copied; the descriptor is released at once.
  bool ReadRegistry(std::vector<ModuleInfo>* modules, std::string* error) const;

 private:
  LibraryHandle library_;
  std::string path_;
  std::array<ModuleEntry, kModuleCount> modules_{};
  DLL_Descr*(VX_CALL* getModules_)() = nullptr;
  int(VX_CALL* freeDescr_)(DLL_Descr*) = nullptr;
};

}  // namespace cli
