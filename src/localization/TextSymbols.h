#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/display/MovieClip.h"

namespace korvel {
class SymbolLibrary;
class TextField;
}  // namespace korvel

// A label symbol: one rich text box named after its text key. A symbol that
// localises itself fills its box with its key's text, fitted, when its first
// frame is built; the others wait for their screen.
class ClassTextSymbol : public korvel::MovieClip {
  public:
    struct Spec {
        std::string className;
        std::string box;     // the box's instance name (its text key when self-localising)
        double lineSpacing;  // baseline to baseline, as a multiple of the font size
        bool localises;
    };
    explicit ClassTextSymbol(const Spec& spec) : spec_(spec) {}

    const Spec& spec() const { return spec_; }
    std::shared_ptr<korvel::TextField> box() const;

    // The label symbols of the game.
    static const std::vector<Spec>& Specs();

  protected:
    void onFirstFrame() override;

  private:
    Spec spec_;
};

// Registers every label symbol's class so createSymbol gives a ClassTextSymbol.
void RegisterTextSymbols(korvel::SymbolLibrary& library);
