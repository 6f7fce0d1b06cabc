/*
 * Loads the library, resolves its entry points by name and wraps what it returns in types the host
 * can own. Open fills the table of modules and the two registry functions; Run and ReadRegistry
 * call through those pointers without testing them, so they need an Open that returned true. Run
 * pairs a module's output with that module's own release function in an OwnedSet. ReadRegistry
 * copies the library's descriptor into host strings and vectors before giving it back, so nothing
 * in the result points into library memory.
 */
#include "library/library_session.h"

#include <cctype>
#include <type_traits>

namespace cli {
namespace {

// Indexed by ModuleId, so the order must follow that enum. Open also builds the exported names
// from these strings, which makes their spelling and case significant there, unlike in FindModule.
constexpr const char* kModuleNames[kModuleCount] = {"ForwardTransform", "InverseTransform", "Filter",
                                                    "LatticeLoader",    "LatticeSaver",     "Volume2Lattice",
                                                    "Lattice2Volume"};

// The loop stops at the shorter string and the final test requires both to have ended, so "Filt"
// does not match "Filter". The casts matter because tolower is undefined for negative char values.
bool EqualIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && b[i] == '\0';
}

// A null list, a null array or a count below 1 gives no ports. A null text becomes "", since a
// std::string cannot be built from null.
std::vector<PortInfo> CopyPorts(const PortList* list) {
  std::vector<PortInfo> ports;
  if (list == nullptr) return ports;
  const int32_t count = list->portCount;
  const PortDescr* descrs = list->ports;
  for (int32_t p = 0; descrs != nullptr && p < count; ++p) {
    const char* text = descrs[p].text;
    ports.push_back({descrs[p].typeId, text != nullptr ? text : ""});
  }
  return ports;
}

}  // namespace

const char* ModuleName(ModuleId id) { return kModuleNames[static_cast<int>(id)]; }

const char* DataTypeName(int32_t typeId) {
  switch (typeId) {
    case DATA_LATTICE: return "lattice";
    case DATA_VOLUME: return "volume";
    case DATA_FREQUENCY: return "frequency";
    default: return "unknown";
  }
}

bool FindModule(const std::string& name, ModuleId* id) {
  for (int m = 0; m < kModuleCount; ++m) {
    if (EqualIgnoringCase(name, kModuleNames[m])) {
      *id = static_cast<ModuleId>(m);
      return true;
    }
  }
  return false;
}

OwnedSet::OwnedSet(OwnedSet&& other) noexcept : set_(other.set_), release_(other.release_) {
  other.set_ = nullptr;
}

// The old set is released before the new one is taken. Without the self test, Reset would free the
// very set being assigned.
OwnedSet& OwnedSet::operator=(OwnedSet&& other) noexcept {
  if (this != &other) {
    Reset();
    set_ = other.set_;
    release_ = other.release_;
    other.set_ = nullptr;
  }
  return *this;
}

void OwnedSet::Reset() {
  if (set_ != nullptr) release_(set_);
  set_ = nullptr;
}

void* OwnedSet::FirstRecord() const {
  if (set_ == nullptr || set_->itemCount < 1 || set_->items == nullptr) return nullptr;
  return set_->items[0].record;
}

// Goes through FirstRecord, so 0 also covers a first item that has a type but no record.
int32_t OwnedSet::FirstTypeId() const {
  if (FirstRecord() == nullptr) return 0;
  return set_->items[0].typeId;
}

bool LibrarySession::Open(const std::string& path, std::string* error) {
  path_ = path;
  if (!library_.Open(path)) {
    *error = "cannot load the library " + path + ": " + library_.error();
    return false;
  }
  auto resolve = [&](auto* slot, const std::string& name) {
    *slot = Resolve<std::remove_reference_t<decltype(*slot)>>(library_, name.c_str());
    if (*slot == nullptr && error->empty()) *error = path + ": the library does not export " + name;
  };
  // Must be empty before the first resolve: the lambda keeps the first missing name by testing for
  // an empty message, and the return value rests on the same test.
  error->clear();
  resolve(&getModules_, "Get_Modules");
  resolve(&freeDescr_, "Free_DLL_Descr");
  for (int m = 0; m < kModuleCount; ++m) {
    ModuleEntry& entry = modules_[m];
    const std::string prefix = kModuleNames[m];
    entry.name = kModuleNames[m];
    resolve(&entry.setup, prefix + "_SETUP_FUNC");
    resolve(&entry.main, prefix + "_MAIN_MODULE_FUNC");
    resolve(&entry.help, prefix + "_HELP_FUNC");
    resolve(&entry.freeData, prefix + "_FREE_DATA");
    resolve(&entry.freeSetup, prefix + "_FREE_SETUP_DATA");
    resolve(&entry.freeState, prefix + "_FREE_STATE");
  }
  return error->empty();
}

OwnedSet LibrarySession::Run(ModuleId id, SetupBlock* setup, DataSet* input) const {
  const ModuleEntry& entry = Module(id);
  // The host marks its input as new data; a module clears the mark once it has consumed it.
  if (input != nullptr && input->itemCount > 0 && input->items != nullptr) input->items[0].pending = 1;
  return OwnedSet(entry.main(setup, input, nullptr), entry.freeData);
}

bool LibrarySession::ReadRegistry(std::vector<ModuleInfo>* modules, std::string* error) const {
  DLL_Descr* descr = getModules_();
  if (descr == nullptr) {
    *error = path_ + ": Get_Modules returned no descriptor";
    return false;
  }
  modules->clear();
  const int32_t count = descr->moduleCount;
  const ModuleDescr* entries = descr->modules;
  for (int32_t m = 0; entries != nullptr && m < count; ++m) {
    const ModuleDescr& entry = entries[m];
    const char* name = entry.name;
    const char* description = entry.description;
    modules->push_back({entry.kind, name != nullptr ? name : "", description != nullptr ? description : "",
                        CopyPorts(entry.inputs), CopyPorts(entry.outputs)});
  }
  // Comes after the copying, as the names and ports read above belong to the descriptor.
  freeDescr_(descr);
  return true;
}

}  // namespace cli
