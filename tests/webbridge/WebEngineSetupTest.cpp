#include <vector>

#include <gtest/gtest.h>
#include <QByteArray>

#include "webbridge/WebEngineSetup.h"

namespace orvane {
namespace {

// Renderers as OpenGL names them: Mesa's software drivers draw on the processor, whatever else
// the name holds; a graphics card's driver does not, also where its name mentions LLVM, the
// compiler that both use.
TEST(WebEngineSetup, SoftwareRenderer_MesasSoftwareDriversAlone) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const std::vector<Case> cases{
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"llvmpipe (LLVM 11.0.1, 128 bits)", true},
        {"softpipe", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-9-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (AMD Radeon RX 580 Series)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSoftwareRenderer(QByteArray(c.renderer)), c.software) << c.renderer;
    }
}

}  // namespace
}  // namespace orvane
