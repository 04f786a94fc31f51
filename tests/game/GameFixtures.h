/** @file Tiny stand-ins for the package's media: sprites of one colour registered under the game's
 *  names, a sample that counts its plays, and a clean input device per test. */
#pragma once

#include "graphics/PallixImages32.h"
#include "graphics/PallixSprites32.h"
#include "shell/InputU.h"
#include "sound/PallixSound.h"

#include <string>

/// A w x h sprite of one colour with its handle at (hx, hy), on an image of its own.
inline tSimpleSprite* RegisterSprite(const std::string& name, int w, int h, int hx, int hy, tColor32 colour) {
    auto* image = new tBitmap32RuntimeResource();
    image->SetName(name + "_TestImage");
    image->Bitmap->SetSize(w, h);
    image->Bitmap->Clear(colour);
    auto* sprite = new tSimpleSpriteResource();
    sprite->SetName(name);
    sprite->ImageName = name + "_TestImage";
    sprite->Width = w;
    sprite->Height = h;
    sprite->HandleX = hx;
    sprite->HandleY = hy;
    return FindSprite(name);
}

class tCountingSample : public tSample {
public:
    int Plays = 0;
    int Play() override {
        ++Plays;
        return 0;
    }
};

inline tCountingSample* RegisterCountingSample(const std::string& name) {
    auto* resource = new tSampleResource();
    resource->SetName(name);
    auto sample = std::make_unique<tCountingSample>();
    tCountingSample* result = sample.get();
    resource->Sample = std::move(sample);
    resource->Loaded = true;
    return result;
}

/// One game tick of input: the given keys pressed (and released again unless held), the mouse at (x, y).
inline void InputTick(std::initializer_list<int> pressed = {}) {
    for (int code : pressed) {
        InputDevice->KeyPress(code);
        InputDevice->KeyRelease(code);
    }
    InputDevice->Tick();
}
