// Writing pictures through the library's LatticeSaver. The saver reports nothing, so
// the host has it write a partial file of its own unique naming and checks that file
// before it takes the target's place (or, for a stream, is copied to it).
#pragma once

#include <string>

#include "formats/picture.h"
#include "library/library_session.h"

namespace cli {

// Saves a picture lattice (imageFlag 1, three layers); false with a message naming the
// file when no complete file was written.
bool SaveLattice(const LibrarySession& session, const LatticeRecord& lattice, const std::string& path,
                 std::string* error);
// Saves a host picture as a lattice of three unsigned-byte layers.
bool SavePicture(const LibrarySession& session, const Picture& picture, const std::string& path,
                 std::string* error);

}  // namespace cli
