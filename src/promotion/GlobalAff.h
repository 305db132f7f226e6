#pragma once

// Promotion state shared by the promotion lists (stand-in: the members that
// start-up uses).
class GlobalAff {
  public:
    GlobalAff() = delete;

    static double AdHeight;     // expected banner height in pixels
    static bool PauseDownload;  // no sync pass starts while set

    static void InitAff();
    // Banner height from the stage height and the screen's dots per inch.
    static void CalcAdHeight();
    static void CalcAdHeight(double dpi);
};
