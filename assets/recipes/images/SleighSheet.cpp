/*
 * Draws a sleigh and three reindeer as vector shapes, one picture per frame number, and assembles
 * them into a sprite sheet. render() hands frame() to the layout, which calls it for each frame;
 * frame() has paintFrame() draw into a transparent cell of its own, so a stroke crossing the edge
 * is cut off there instead of reaching the neighbouring cell. The pose follows from the frame
 * number alone, so the last frame leads back into the first. Shapes go from back to front on one
 * QPainter, and helpers leave the pen off because later plain fills count on that.
 */
#include "SleighSheet.h"

#include "SheetLayout.h"

#include "Colors.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
const QColor kOutline = rgb(0x2a1a18);

// Leaves the pen off but the brush set to fill. Callers go on with setBrush and drawEllipse or
// drawRect and would get an outline on those details if the pen stayed on.
void outlined(QPainter& p, const QPainterPath& path, const QColor& fill, double width = 1.4)
{
    p.setPen(QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
}

// One reindeer galloping through the air, facing right; (x, y) is the middle
// of its back, phase runs once round per stride.
void reindeer(QPainter& p, double x, double y, double phase)
{
    const QColor coat = rgb(0x8a5634);
    const QColor far = rgb(0x6a3e24);
    const QColor belly = rgb(0xd2a676);
    const QColor hoof = rgb(0x2a1a12);

    // Angles are measured from straight down, positive towards the right. The shin folds back from
    // the swing on a front leg and forward on a hind leg. At phase 0 the near front leg has swing
    // 0.35 and bend 1.2, so its shin points at -0.85: the knee is ahead of the hip and the hoof
    // tucked back under it.
    auto leg = [&](QPointF hip, double swing, double bend, const QColor& col, bool front) {
        const double upper = 15, lower = 14;
        const QPointF knee = hip + QPointF(std::sin(swing) * upper, std::cos(swing) * upper);
        const double lowerAngle = front ? swing - bend : swing + bend;
        const QPointF foot = knee + QPointF(std::sin(lowerAngle) * lower, std::cos(lowerAngle) * lower);
        // The same polyline is stroked twice, 7.2 wide in the dark colour and then 5 wide in the
        // coat colour, which leaves a rim of 1.1 on each side and no dark line across the knee.
        p.setPen(QPen(kOutline, 7.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{hip, knee, foot});
        p.setPen(QPen(col, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{hip, knee, foot});
        p.setPen(Qt::NoPen);
        p.setBrush(hoof);
        p.drawEllipse(foot, 3.2, 2.6);
    };

    const double s = std::sin(phase);
    const double c = std::cos(phase);
    // Far legs first, a little behind in the stride.
    leg(QPointF(x + 26, y + 8), 0.35 + 0.75 * std::sin(phase - 0.5), 0.7 + 0.5 * std::cos(phase - 0.5), far, true);
    // Hind legs swing against the front ones. With a sine of 1 the front leg is at 1.1 and the
    // hind leg at -1.15, fully stretched; with -1 they are at -0.4 and 0.25, gathered under the
    // belly. The bend stays above zero throughout, so no joint folds the wrong way.
    leg(QPointF(x - 22, y + 8), -0.45 - 0.7 * std::sin(phase - 0.5), 0.6 + 0.5 * std::cos(phase - 0.5), far, false);

    // Tail.
    QPainterPath tail;
    tail.moveTo(x - 30, y - 2);
    tail.lineTo(x - 40, y - 8 + 2 * s);
    tail.lineTo(x - 33, y + 4);
    tail.closeSubpath();
    outlined(p, tail, rgb(0xf4ece0), 1.0);

    // Body.
    QPainterPath body;
    body.addEllipse(QRectF(x - 34, y - 11, 68, 26));
    outlined(p, body, coat);
    p.setBrush(belly);
    p.drawEllipse(QRectF(x - 24, y + 5, 48, 9));

    // Neck and head, reaching forward.
    const double nod = 2.0 * c;
    // Only the points near the head carry the nod. The base of the neck stays fixed to the body,
    // so the neck flexes and doesn't come loose.
    QPainterPath neck;
    neck.moveTo(x + 20, y - 8);
    neck.quadTo(x + 34, y - 20 + nod, x + 40, y - 28 + nod);
    neck.lineTo(x + 50, y - 22 + nod);
    neck.quadTo(x + 42, y - 6, x + 30, y + 8);
    neck.closeSubpath();
    outlined(p, neck, coat);
    QPainterPath head;
    head.moveTo(x + 38, y - 34 + nod);
    head.quadTo(x + 50, y - 38 + nod, x + 64, y - 27 + nod);
    head.quadTo(x + 66, y - 21 + nod, x + 58, y - 20 + nod);
    head.quadTo(x + 46, y - 20 + nod, x + 38, y - 25 + nod);
    head.closeSubpath();
    outlined(p, head, coat);
    p.setBrush(rgb(0x2a1a12));
    p.drawEllipse(QPointF(x + 63, y - 25 + nod), 2.4, 2.2);
    p.setBrush(rgb(0x1a100a));
    p.drawEllipse(QPointF(x + 49, y - 30 + nod), 1.8, 1.8);
    // Ear and antlers.
    QPainterPath ear;
    ear.moveTo(x + 40, y - 33 + nod);
    ear.lineTo(x + 32, y - 40 + nod);
    ear.lineTo(x + 44, y - 36 + nod);
    ear.closeSubpath();
    outlined(p, ear, coat, 1.0);
    p.setPen(QPen(rgb(0x5a3a22), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The antler is made of open strokes. With a brush set, drawPath would close and fill them.
    p.setBrush(Qt::NoBrush);
    QPainterPath antler;
    antler.moveTo(x + 44, y - 36 + nod);
    antler.quadTo(x + 40, y - 48 + nod, x + 30, y - 51 + nod);
    antler.moveTo(x + 41, y - 46 + nod);
    antler.lineTo(x + 46, y - 52 + nod);
    antler.moveTo(x + 36, y - 51 + nod);
    antler.lineTo(x + 36, y - 54 + nod);
    antler.moveTo(x + 47, y - 36 + nod);
    antler.quadTo(x + 50, y - 46 + nod, x + 44, y - 52 + nod);
    p.drawPath(antler);
    p.setPen(Qt::NoPen);

    // Harness strap with a bell.
    p.setBrush(rgb(0xb8282a));
    p.drawRect(QRectF(x + 12, y - 11, 6, 26));
    p.setBrush(rgb(0xf0c040));
    p.drawEllipse(QPointF(x + 15, y + 16), 3, 3);

    // Near legs.
    leg(QPointF(x + 24, y + 9), 0.35 + 0.75 * s, 0.7 + 0.5 * c, coat, true);
    leg(QPointF(x - 20, y + 9), -0.45 - 0.7 * s, 0.6 + 0.5 * c, coat, false);
}

// Coordinates are the sleigh's own; save and restore keep the shift by (4, bob) from leaking to
// the caller. Whoever attaches something to the sleigh from outside must add that shift.
void sleigh(QPainter& p, double bob)
{
    p.save();
    p.translate(4, bob);
    // Runner with curls at both ends.
    QPainterPath runner;
    runner.moveTo(10, 96);
    runner.quadTo(2, 96, 4, 90);
    runner.moveTo(10, 100);
    runner.lineTo(112, 100);
    runner.quadTo(134, 100, 132, 84);
    runner.quadTo(130, 76, 122, 80);
    p.setPen(QPen(kOutline, 6.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(runner);
    p.setPen(QPen(rgb(0xf0c040), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(runner);
    // The struts end at y 88, inside the body whose lower edge is at 90. The body is painted later
    // and hides their upper ends.
    p.drawLine(QPointF(30, 100), QPointF(32, 88));
    p.drawLine(QPointF(96, 100), QPointF(94, 88));
    p.setPen(Qt::NoPen);

    // The sack of presents behind the driver.
    QPainterPath sack;
    sack.addEllipse(QRectF(16, 20, 36, 44));
    outlined(p, sack, rgb(0x7a5a3a));
    const QColor gifts[] = {rgb(0x3a8a4a), rgb(0x2f6fa8), rgb(0xe0b040)};
    // Three boxes side by side at x 18, 29 and 40, with the middle one 5 lower.
    for (int i = 0; i < 3; ++i) {
        QPainterPath box;
        box.addRect(QRectF(18 + i * 11, 14 + (i % 2) * 5, 11, 11));
        outlined(p, box, gifts[i], 1.0);
    }

    // The driver: red coat, white beard, pointed hat.
    QPainterPath coat;
    coat.addRoundedRect(QRectF(52, 28, 40, 40), 12, 12);
    outlined(p, coat, rgb(0xc8282a));
    p.setBrush(rgb(0xf6f0e6));
    p.drawRect(QRectF(70, 30, 5, 36));
    QPainterPath face;
    face.addEllipse(QPointF(78, 20), 9, 9);
    outlined(p, face, rgb(0xf2c8a8), 1.2);
    QPainterPath beard;
    // The beard's upper edge sags to y 23 in the middle, so it covers the lower face and leaves
    // room for the eye above.
    beard.moveTo(68, 20);
    beard.quadTo(70, 40, 80, 40);
    beard.quadTo(90, 38, 88, 20);
    beard.quadTo(78, 26, 68, 20);
    outlined(p, beard, rgb(0xf6f4f0), 1.2);
    QPainterPath hat;
    hat.moveTo(69, 15);
    hat.quadTo(72, 0, 60, 2);
    hat.lineTo(87, 14);
    hat.closeSubpath();
    outlined(p, hat, rgb(0xc8282a), 1.2);
    p.setBrush(rgb(0xf6f4f0));
    p.drawRoundedRect(QRectF(67, 11, 22, 6), 3, 3);
    p.drawEllipse(QPointF(60, 3), 4, 4);
    p.setBrush(rgb(0x1a100a));
    p.drawEllipse(QPointF(82, 18), 1.5, 1.5);
    // Arm holding the reins.
    p.setPen(QPen(kOutline, 8.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(84, 42), QPointF(104, 46));
    p.setPen(QPen(rgb(0xc8282a), 6.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(84, 42), QPointF(104, 46));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x2a2420));
    p.drawEllipse(QPointF(106, 46), 4, 4);

    // Sleigh body: a high curved back, a low seat and a scroll at the front.
    QPainterPath body;
    // Painted after the sack and the driver so that it hides their lower parts: the seat edge is
    // at y 64, while the coat reaches down to 68.
    body.moveTo(16, 38);
    body.cubicTo(2, 40, 2, 88, 26, 90);
    body.lineTo(104, 90);
    body.cubicTo(124, 90, 132, 70, 124, 58);
    body.cubicTo(118, 50, 104, 54, 102, 64);
    body.lineTo(46, 64);
    body.cubicTo(42, 50, 34, 38, 16, 38);
    body.closeSubpath();
    outlined(p, body, rgb(0xc0302a), 1.6);
    p.setPen(QPen(rgb(0xf0c040), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath trim;
    trim.moveTo(14, 82);
    trim.lineTo(106, 82);
    trim.moveTo(112, 62);
    trim.quadTo(120, 60, 118, 68);
    p.drawPath(trim);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRect(QRectF(20, 84, 86, 5));
    p.restore();
}

// Works out all positions first, because the traces and reins need the deer's places before any
// deer is drawn.
void paintFrame(QPainter& p, int index)
{
    // Evaluated from left to right in double, so index / kFrames is never an integer division.
    // Frame 67 would give a full turn, the same pose as frame 0.
    const double loop = 2 * kPi * index / SleighSheet::kFrames;
    const double sleighBob = 6 + 2.5 * std::sin(loop);
    // Four strides per loop, about 16.75 frames each. The factor has to be a whole number, or the
    // legs would jump where the loop restarts.
    const double stride = 4 * loop;
    struct Deer {
        double x;
        double y;
        double phase;
    };
    Deer deer[3];
    for (int k = 0; k < 3; ++k) {
        // Each deer is 0.9 radians ahead of the one behind it, about 2.4 frames, so the team
        // doesn't gallop in lockstep.
        const double phase = stride + k * 0.9;
        deer[k] = {190.0 + k * 92, 66 + 3.0 * std::sin(phase + 1.2) + 1.5 * std::sin(loop + k), phase};
    }
    // Traces from the sleigh's scroll to the first deer's strap, and from
    // strap to strap.
    p.setPen(QPen(rgb(0x6a1a1a), 2.2, Qt::SolidLine, Qt::RoundCap));
    // The start is the scroll at (124, 62) in sleigh coordinates plus its shift of 4 and the bob.
    // The far end lies behind the deer's body, which is painted over it.
    p.drawLine(QPointF(128, 62 + sleighBob), QPointF(deer[0].x + 15, deer[0].y + 2));
    for (int k = 0; k < 2; ++k)
        p.drawLine(QPointF(deer[k].x + 18, deer[k].y + 2), QPointF(deer[k + 1].x + 15, deer[k + 1].y + 2));
    // The reins from the driver's hands.
    p.setPen(QPen(rgb(0x4a2a1a), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath reins;
    // The driver's glove at (106, 46), shifted the same way, so the reins stay in the hand as the
    // sleigh bobs.
    reins.moveTo(110, 46 + sleighBob);
    reins.quadTo(150, 58, deer[0].x + 40, deer[0].y - 20);
    p.drawPath(reins);
    p.setPen(Qt::NoPen);
    // From the leading deer back to the sleigh. The deer stand 92 apart but span about 106 from
    // tail to nose, so each head overlaps the tail in front of it.
    for (int k = 2; k >= 0; --k)
        reindeer(p, deer[k].x, deer[k].y, deer[k].phase);
    sleigh(p, sleighBob);
}

} // namespace

namespace {

constexpr SheetLayout kLayout{SleighSheet::kColumns, SleighSheet::kRows, SleighSheet::kCellWidth, SleighSheet::kCellHeight, SleighSheet::kFrames};

} // namespace

// The index is not range-checked; the pose simply repeats every 67 frames.
QImage SleighSheet::frame(int index)
{
    return kLayout.cell(index, paintFrame);
}

QImage SleighSheet::render()
{
    return kLayout.sheet(frame);
}
