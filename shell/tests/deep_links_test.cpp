/*
 * Tests setup_links against a real deep-link component in a temporary XDG home. first_launch
 * builds an application the way a launch with a link would, before its loop and window exist, and
 * initializes the component so it has a current link. One test checks that the scheme handler is
 * registered and that the startup link, not a later announcement, reaches the first finished page.
 * The other breaks registration and checks for a single-line report while the link is still kept.
 */
#include <gtest/gtest.h>

#include "framework/components/deep_link.h"
#include "framework/linux/app_impl.h"
#include "framework/tests/temp_xdg_home.h"
#include "shell/deep_links.h"
#include "shell/pending_link.h"
#include "shell/tests/fake_window.h"

namespace {

const std::string kFirst = "orvantancepellit://join/first";

// An application as built for a first launch with a link, before its loop
// (and so its window) exists.
std::unique_ptr<fw::App> first_launch(const std::string& link) {
  auto impl = std::make_unique<fw::App::Impl>();
  impl->context.identifier = "org.example.pellit";
  impl->context.product_name = "Orvantance Pellit";
  impl->context.plugins = nlohmann::json::parse(R"({"deep-link":{"desktop":{"schemes":["orvantancepellit"]}}})");
  impl->args = {"/opt/op/bin/op", link};
  // setup_links and on_page_load reach the PendingLink through app.state, so it must be registered
  // before the App is made.
  impl->states[typeid(op::PendingLink)] = std::make_shared<op::PendingLink>();
  impl->components.push_back(std::make_unique<fw::DeepLink>());
  auto app = std::make_unique<fw::App>(std::move(impl));
  EXPECT_TRUE(app->component(fw::DeepLink::kName)->initialize(*app));
  return app;
}

TEST(SetupLinks, RegistersTheSchemeAndKeepsTheFirstLaunchLinkForThePage) {
  fw::testing::TempXdgHome home;
  auto app = first_launch(kFirst);
  ASSERT_TRUE(op::setup_links(*app));
  EXPECT_TRUE(std::filesystem::exists(home.data() / "applications/org.example.pellit.desktop"));
  EXPECT_NE(home.read(home.config() / "mimeapps.list").find("x-scheme-handler/orvantancepellit=org.example.pellit.desktop"),
            std::string::npos);

  // Announced while there is no window "main": that link is dropped, the
  // first launch's link keeps waiting.
  app->emit(fw::DeepLink::kNewUrlEvent, R"(["orvantancepellit://join/other"])");
  // With no window "main", deliver_link returns before storing, so the announced link is lost and
  // the startup link stays in place.
  op::testing::FakeWindow view;
  op::on_page_load(*app, view, fw::PageLoad::Started);
  EXPECT_TRUE(view.scripts.empty());
  op::on_page_load(*app, view, fw::PageLoad::Finished);
  ASSERT_EQ(view.scripts.size(), 1u);
  EXPECT_EQ(view.scripts[0], op::deep_link_script(kFirst));
}

TEST(SetupLinks, ReportsARegistrationFailureAndGoesOn) {
  fw::testing::TempXdgHome home;
  home.write(home.data(), "");  // a file where the folder should be
  auto app = first_launch(kFirst);
  ::testing::internal::CaptureStderr();
  auto result = op::setup_links(*app);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(result);
  EXPECT_TRUE(err.starts_with("could not register the orvantancepellit:// scheme: ")) << err;
  EXPECT_NE(err.find((home.data() / "applications").string()), std::string::npos) << err;
  EXPECT_TRUE(err.ends_with("\n"));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_EQ(app->state<op::PendingLink>().take(), kFirst);
}

}  // namespace
