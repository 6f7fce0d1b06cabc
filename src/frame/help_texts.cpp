// The modules' help texts: a first paragraph of each module's own and one shared
// credits block. CR LF line ends throughout; the host shows them as they are.
#include "vexlar/entry_points.h"

// This is a macro because only string literals join at compile time; a constant array could not be
// appended to each help text in this way.
#define VX_CREDITS                                                                     \
  "Fast discrete transforms of lattice data: forward and inverse FFT (packed real or\r\n" \
  "full complex), whole-axis orthonormal DCT, 8-point block DCT and Hartley transform\r\n" \
  "of up to four layers, a radius band filter for frequency data, BMP input and output\r\n" \
  "and volume conversion.\r\n"                                                          \
  "\r\n"                                                                                \
  "Vexlar\r\n"                                                                          \
  "version 1.2\r\n"

namespace {

// Adjacent literals join with nothing between them, so the space after VOLUME is needed to keep it
// apart from the next word. The two CR LF pairs at the end leave an empty line before the credits.
constexpr char kForwardHelp[] =
    "Computes fast discrete transforms.\r\nThe input is LATTICE.\r\n\r\nIf you want to transform VOLUME "
    "data use module Volume2Lattice and Lattice2Volume for conversion\r\n\r\n" VX_CREDITS;
constexpr char kInverseHelp[] =
    "Computes fast inverse discrete transforms.\r\nThe input is LATTICE.\r\n\r\nIf you want to transform "
    "VOLUME data use module Volume2Lattice and Lattice2Volume for conversion\r\n\r\n" VX_CREDITS;
// The wording covers Low up to High. With Low above High, PrepareRadiusBounds swaps the two and
// sets `outside`, so the band between them is cleared and the rest remains.
constexpr char kFilterHelp[] =
    "Simple radius filter of frequency data (FFT,FHT,DCT).\r\nThe Low parameter sets the start of block "
    "which will remain and the High parameter sets the end of block which will remain. The rest is "
    "deleted.\r\n\r\n" VX_CREDITS;
constexpr char kLoaderHelp[] =
    "Load LATTICE data. (only BMP pictures for now, use Voxel_Source for volume data)\r\n\r\n" VX_CREDITS;
constexpr char kSaverHelp[] = "Save LATTICE data. (only to BMP for now)\r\n\r\n" VX_CREDITS;
constexpr char kVolume2LatticeHelp[] = "Converts VOLUME data to LATTICE data.\r\n\r\n" VX_CREDITS;
constexpr char kLattice2VolumeHelp[] = "Converts LATTICE data to VOLUME data.\r\n\r\n" VX_CREDITS;

}  // namespace

// The definition takes its C linkage from the declaration in the included header, so the name must
// match that one exactly. The returned text has static storage: it stays valid while the library
// is loaded, and the caller must not free it.
const char* VX_CALL ForwardTransform_HELP_FUNC() noexcept { return kForwardHelp; }
const char* VX_CALL InverseTransform_HELP_FUNC() noexcept { return kInverseHelp; }
const char* VX_CALL Filter_HELP_FUNC() noexcept { return kFilterHelp; }
const char* VX_CALL LatticeLoader_HELP_FUNC() noexcept { return kLoaderHelp; }
const char* VX_CALL LatticeSaver_HELP_FUNC() noexcept { return kSaverHelp; }
const char* VX_CALL Volume2Lattice_HELP_FUNC() noexcept { return kVolume2LatticeHelp; }
const char* VX_CALL Lattice2Volume_HELP_FUNC() noexcept { return kLattice2VolumeHelp; }
