#include <gtest/gtest.h>

#include "platform/ads/Consent.h"
#include "platform/core/Runtime.h"

using namespace korvel;

namespace {

// Runs the consent flow the app runs at start-up and records what it saw.
struct Flow {
    std::vector<std::string> seen;
    std::shared_ptr<ConsentInformation> info;

    void start(ConsentService& svc) {
        info = svc.consentInformation();
        info->addEventListener(ConsentInformation::UPDATE_SUCCEEDED, [this, &svc](Event& e) {
            seen.push_back(e.type);
            if (!info->isConsentFormAvailable()) return;
            svc.addEventListener(ConsentService::FORM_LOADED, [this, &svc](Event& e) {
                seen.push_back(e.type);
                if (info->isConsentRequired()) svc.showForm();
            });
            svc.addEventListener(ConsentService::FORM_FAILED,
                                 [this](Event& e) { seen.push_back(e.type); });
            svc.loadForm();
        });
        info->addEventListener(ConsentInformation::UPDATE_FAILED,
                               [this](Event& e) { seen.push_back(e.type); });
        info->requestConsentInfoUpdate();
    }
};

class ConsentTest : public ::testing::Test {
  protected:
    Runtime rt{std::make_shared<VirtualClock>()};
};

TEST_F(ConsentTest, DesktopUpdatesAndOffersNoForm) {
    installConsentService(rt, std::make_shared<DesktopConsentService>());
    Flow flow;
    flow.start(consentService());
    EXPECT_TRUE(flow.seen.empty());  // never inside the call
    EXPECT_EQ(flow.info->consentStatus(), ConsentStatus::Unknown);
    rt.runFrames(1);
    EXPECT_EQ(flow.seen, std::vector<std::string>{ConsentInformation::UPDATE_SUCCEEDED});
    EXPECT_FALSE(flow.info->isConsentFormAvailable());
    EXPECT_FALSE(flow.info->isConsentRequired());
    rt.runFrames(5);
    EXPECT_EQ(flow.seen.size(), 1u);
    EXPECT_EQ(consentService().consentInformation(), flow.info);
}

TEST_F(ConsentTest, ScriptedOutcomes) {
    struct Case {
        const char* name;
        ConsentScript script;
        std::vector<std::string> seen;
        int loads, shows;
    };
    const std::string ok = ConsentInformation::UPDATE_SUCCEEDED;
    const Case cases[] = {
        {"update fails",
         {false, true, true, ConsentStatus::Required, 1},
         {ConsentInformation::UPDATE_FAILED},
         0,
         0},
        {"no form", {true, false, true, ConsentStatus::Required, 1}, {ok}, 0, 0},
        {"form fails",
         {true, true, false, ConsentStatus::Required, 1},
         {ok, ConsentService::FORM_FAILED},
         1,
         0},
        {"not required",
         {true, true, true, ConsentStatus::NotRequired, 1},
         {ok, ConsentService::FORM_LOADED},
         1,
         0},
        {"already given",
         {true, true, true, ConsentStatus::Obtained, 1},
         {ok, ConsentService::FORM_LOADED},
         1,
         0},
        {"required",
         {true, true, true, ConsentStatus::Required, 1},
         {ok, ConsentService::FORM_LOADED},
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto svc = std::make_shared<TestConsentService>(c.script);
        installConsentService(rt, svc);
        Flow flow;
        flow.start(consentService());
        rt.runFrames(3);
        EXPECT_EQ(flow.seen, c.seen);
        EXPECT_EQ(svc->updateRequests(), 1);
        EXPECT_EQ(svc->loadRequests(), c.loads);
        EXPECT_EQ(svc->showRequests(), c.shows);
    }
}

TEST_F(ConsentTest, OutcomesWaitTheScriptedFramesAndDismissUpdatesStatus) {
    auto svc = std::make_shared<TestConsentService>(
        ConsentScript{true, true, true, ConsentStatus::Required, 3});
    installConsentService(rt, svc);
    Flow flow;
    flow.start(*svc);
    rt.runFrames(2);
    EXPECT_TRUE(flow.seen.empty());
    rt.runFrames(1);
    EXPECT_EQ(flow.seen.size(), 1u);
    rt.runFrames(2);
    EXPECT_EQ(svc->showRequests(), 0);
    rt.runFrames(1);
    EXPECT_EQ(svc->showRequests(), 1);

    bool dismissed = false;
    svc->addEventListener(ConsentService::FORM_DISMISSED, [&](Event&) { dismissed = true; });
    svc->dismissForm();
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(flow.info->consentStatus(), ConsentStatus::Obtained);
}

TEST_F(ConsentTest, PendingOutcomesOfAGoneServiceAreDropped) {
    auto svc = std::make_shared<TestConsentService>(
        ConsentScript{true, true, true, ConsentStatus::Required, 1});
    auto info = svc->consentInformation();
    int heard = 0;
    svc->addEventListener(ConsentService::FORM_LOADED, [&](Event&) { ++heard; });
    info->addEventListener(ConsentInformation::UPDATE_SUCCEEDED, [&](Event&) { ++heard; });
    info->requestConsentInfoUpdate();
    rt.runFrames(1);
    svc->loadForm();
    svc.reset();
    rt.runFrames(2);
    EXPECT_EQ(heard, 1);
    // The information handle outlives its service and answers safely.
    EXPECT_FALSE(info->isConsentFormAvailable());
    info->requestConsentInfoUpdate();
    rt.runFrames(2);
    EXPECT_EQ(heard, 1);
}

}  // namespace
