#pragma once

#include "core/SceneID.h"

class Canvas;

// The painting of every scene, looked up by the scene's identifier.
class SceneRecipes {
public:
    using Painter = void (*)(Canvas&);

    // The painter of a scene. A switch over every case, so a scene added to
    // the vocabulary without a painting does not compile.
    static Painter find(SceneID scene);

    static void winterCabin(Canvas& c);
    static void auroraLake(Canvas& c);
    static void winterVillage(Canvas& c);
    static void lanternForest(Canvas& c);
    static void snowyStoneBridge(Canvas& c);
    static void toyWorkshop(Canvas& c);
    static void riversideCabin(Canvas& c);
    static void winterCitySquare(Canvas& c);
    static void snowyMountainDawn(Canvas& c);
    static void christmasHearth(Canvas& c);
    static void rainyCobblestones(Canvas& c);
    static void raindropWindow(Canvas& c);
    static void rainyLibrary(Canvas& c);
    static void stormyAttic(Canvas& c);
    static void stormCabin(Canvas& c);
    static void cabinFireplace(Canvas& c);
    static void koiGarden(Canvas& c);
    static void alpineLake(Canvas& c);
    static void wildflowerMeadow(Canvas& c);
    static void valleyStonePath(Canvas& c);
    static void quietBay(Canvas& c);
    static void sunlitForest(Canvas& c);
    static void mistyStoneBridge(Canvas& c);
    static void mistyLake(Canvas& c);
    static void morningPineMist(Canvas& c);
    static void autumnVillage(Canvas& c);
    static void fallingMapleLeaves(Canvas& c);
    static void mapleLake(Canvas& c);
    static void autumnBandstand(Canvas& c);
    static void cherryBlossoms(Canvas& c);
    static void tulipPaths(Canvas& c);
    static void wisteriaLane(Canvas& c);
    static void flowerpotPorch(Canvas& c);
    static void pondWindmill(Canvas& c);
    static void wildflowerBrook(Canvas& c);
};
