#include "framework/graphics.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include "framework/linux/graphics_linux.h"

namespace fw {
namespace {

TEST(HardwareAcceleration, TheUserFirstThenMesasSwitchThenTheRenderNode) {
  using V = std::optional<std::string_view>;
  struct Case {
    V user;
    V software_gl;
    bool render_node;
    bool accelerated;
  } cases[] = {
      // The machine decides: a GPU driver's node, unless Mesa is told to stay in software.
      {{}, {}, true, true},
      {{}, {}, false, false},
      {{}, "1", true, false},
      {{}, "TRUE", true, false},
      {{}, "yes", true, false},
      {{}, "0", true, true},
      {{}, "false", true, true},
      {{}, "", true, true},
      // The user's word wins either way, in any case of letters.
      {"never", {}, true, false},
      {"Off", {}, true, false},
      {"always", {}, false, true},
      {"ON", "1", false, true},
      // A word it does not know leaves the choice to the machine.
      {"maybe", {}, false, false},
      {"maybe", {}, true, true},
      {"", "1", true, false},
  };
  for (const auto& c : cases) {
    GraphicsFacts facts{c.user, c.software_gl, c.render_node};
    EXPECT_EQ(hardware_accelerated(facts), c.accelerated)
        << "user=" << c.user.value_or("<unset>") << " software_gl=" << c.software_gl.value_or("<unset>")
        << " render_node=" << c.render_node;
  }
}

class RenderNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    g_autofree char* made = g_dir_make_tmp("dri-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    folder_ = made;
  }
  void TearDown() override {
    for (const auto& name : made_) g_remove((folder_ + "/" + name).c_str());
    g_rmdir(folder_.c_str());
  }
  void node(const std::string& name) {
    std::ofstream(folder_ + "/" + name).put('\0');
    made_.push_back(name);
  }
  std::string folder_;
  std::vector<std::string> made_;
};

TEST_F(RenderNodes, OnlyARenderNodeCountsNotADisplayOne) {
  EXPECT_FALSE(linux::has_render_node(folder_));
  // A display controller alone (a VM's plain frame buffer) draws nothing for GL.
  node("card0");
  EXPECT_FALSE(linux::has_render_node(folder_));
  node("renderD128");
  EXPECT_TRUE(linux::has_render_node(folder_));
}

TEST(RenderNodesMissing, AMachineWithoutTheFolderHasNone) {
  EXPECT_FALSE(linux::has_render_node("/nonexistent/dri"));
}

}  // namespace
}  // namespace fw
