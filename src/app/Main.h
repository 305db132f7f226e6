#pragma once
#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/display/MovieClip.h"

class ClassMenu;
class ClassLanguageChoose;
class ClassPromotionForm;
class ClassRatingForm;
class ClassSkipLevel;
class ClassMusicLoad;
class ClassBannerSwitcher;
class ClassAffSwitcher;
namespace korvel {
class ConsentInformation;
}

// The document object: root of everything the game shows, and the one object
// that opens and closes screens.
class main : public korvel::MovieClip {
  public:
    main();

    // Screens and spaces; each member holds the open one, or nothing.
    std::shared_ptr<ClassMenu> MainMenu;
    std::shared_ptr<korvel::MovieClip> MainPlay;
    std::shared_ptr<korvel::MovieClip> MainHolder;
    std::shared_ptr<ClassLanguageChoose> LanguageForm;
    std::shared_ptr<ClassPromotionForm> PromotionForm;
    std::shared_ptr<ClassRatingForm> RatingForm;
    std::shared_ptr<ClassSkipLevel> SkipForm;
    std::shared_ptr<ClassMusicLoad> MusicLoadForm;
    std::shared_ptr<ClassBannerSwitcher> Banner;
    std::shared_ptr<ClassAffSwitcher> Interstital;
    std::shared_ptr<korvel::ConsentInformation> consentInformation;

    // Start-up.
    void onAddedToStage(korvel::Event& e);
    void InitStage();
    void ContinueStageInit();
    void StartDownloader();
    void StartDownloaderAffBanner();
    void StartDownloaderAff();
    void InitBanner();
    void InitInterstitial();

    // The banner rule: hidden while a screen that covers the game is open.
    void CheckToShowBanner();

    // The router.
    void EventOpenLanguageForm(korvel::Event* e = nullptr);
    void EventCloseLanguageForm(korvel::Event& e);
    void EventOpenPromotionForm(korvel::Event* e = nullptr);
    void EventClosePromotionForm(korvel::Event& e);
    void EventOpenRatingForm(korvel::Event* e = nullptr);
    void EventCloseRatingForm(korvel::Event& e);
    void EventOpenSkipForm(korvel::Event* e = nullptr);
    void EventCloseSkipForm(korvel::Event& e);
    void EventOpenMusicLoad(korvel::Event& e);
    void EventCloseMusicLoad(korvel::Event& e);
    void EventShowBanner(korvel::Event& e);
    void EventCloseAff(korvel::Event& e);

    // Background and foreground.
    void handleDeactivate(korvel::Event& e);
    void handleActivate(korvel::Event& e);

  private:
    void listen(const char* type, void (main::*handler)(korvel::Event&));
    void setBannerVisible(bool v);
    void StartConsent();
    void InitNativeExtension();
    korvel::ListenerId addedListener_ = 0;
    bool startedStage_ = false;
};
