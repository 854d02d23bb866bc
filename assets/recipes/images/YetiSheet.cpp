/*
 * Draws a walking yeti seen from the side, one picture per frame number, and lays the frames out
 * as a sprite sheet. paintFrame() asks footAt() for both feet, half a stride apart, and then leg()
 * works the knee out from hip and foot, so the planted foot dictates the pose and not the other
 * way round. Far limbs are painted first, then body and head, then near limbs. The whole motion
 * repeats after 40 frames, so the second half of the sheet equals the first.
 */
#include "YetiSheet.h"

#include "SheetLayout.h"

#include "Colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
const QColor kFur = rgb(0xf2f6fb);
const QColor kFurShade = rgb(0xc6d4e6);
const QColor kFarFur = rgb(0xb4c4d8);
const QColor kOutline = rgb(0x5a6e88);
const QColor kSkin = rgb(0x7d93b0);
// The walk moves the window 45.6 points a second at 160/135 pixels a point
// and 24 frames a second: a planted foot slides back 2.25 pixels a frame.
constexpr double kSlide = 45.6 * 160.0 / 135.0 / 24.0;
constexpr double kGround = 124;

// A shape with a shaggy edge: an ellipse whose outline zigzags.
QPainterPath furry(QPointF c, double rx, double ry, double tuft, int points, double rotation = 0)
{
    QPainterPath path;
    for (int i = 0; i <= points; ++i) {
        const double a = rotation + 2 * kPi * i / points;
        const double r = (i % 2 == 0) ? 1.0 : 1.0 - tuft;
        const QPointF pt = c + QPointF(std::cos(a) * rx * r, std::sin(a) * ry * r);
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

void draw(QPainter& p, const QPainterPath& path, const QColor& fill)
{
    p.setPen(QPen(kOutline, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
}

// Where a foot is in frame f of the 40-frame stride: planted for 20 frames
// (sliding back with the ground), then lifted forward for 20.
QPointF footAt(int f, double landX)
{
    const int s = f % 40;
    if (s < 20)
        return QPointF(landX - kSlide * s, kGround);
    const double u = (s - 20) / 20.0;
    // Smoothstep: the lifted foot starts and ends its swing gently.
    const double eased = u * u * (3 - 2 * u);
    const double liftOff = landX - kSlide * 20;
    return QPointF(liftOff + (landX - liftOff) * eased, kGround - 13 * std::sin(kPi * u));
}

void leg(QPainter& p, QPointF hip, QPointF foot, const QColor& fur)
{
    // Two segments with the knee bent forward.
    const double thigh = 27, shin = 27;
    const QPointF d = foot - hip;
    // Kept just short of the full leg length, so the knee never locks straight and a foot out of
    // reach still gives a valid triangle.
    const double dist = std::min(std::hypot(d.x(), d.y()), thigh + shin - 0.5);
    const double base = std::atan2(d.y(), d.x());
    // Law of cosines for the angle between the thigh and the line from hip to foot. The clamp
    // keeps rounding from pushing acos out of its domain into NaN.
    const double bend = std::acos(std::clamp((thigh * thigh + dist * dist - shin * shin) / (2 * thigh * dist), -1.0, 1.0));
    // y grows downward, so subtracting the bend turns the knee to the right, the walking
    // direction. For hip (82, 78) and foot (104, 124) the distance is 51, the bend 0.34 and the
    // knee about (101, 97).
    const QPointF knee = hip + QPointF(std::cos(base - bend), std::sin(base - bend)) * thigh;
    p.setPen(QPen(kOutline, 21, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shin stops 14 above the sole, so its thick round end doesn't poke through the ground.
    p.drawPolyline(QPolygonF{hip, knee, foot + QPointF(0, -14)});
    p.setPen(QPen(fur, 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{hip, knee, foot + QPointF(0, -14)});
    p.setPen(Qt::NoPen);
    // A big flat foot with dark soles.
    QPainterPath sole;
    sole.addRoundedRect(QRectF(foot.x() - 12, foot.y() - 9, 26, 9), 4, 4);
    draw(p, sole, kSkin);
}

void arm(QPainter& p, QPointF shoulder, double swing, const QColor& fur)
{
    const QPointF elbow = shoulder + QPointF(std::sin(swing) * 22, std::cos(swing) * 22);
    const QPointF hand = elbow + QPointF(std::sin(swing + 0.35) * 22, std::cos(swing + 0.35) * 22);
    p.setPen(QPen(kOutline, 17, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{shoulder, elbow, hand});
    p.setPen(QPen(fur, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{shoulder, elbow, hand});
    p.setPen(Qt::NoPen);
    QPainterPath palm;
    palm.addEllipse(hand + QPointF(1, 3), 6.5, 6);
    draw(p, palm, kSkin);
}

void paintFrame(QPainter& p, int f)
{
    const QPointF nearFoot = footAt(f, 104);
    const QPointF farFoot = footAt(f + 20, 107);
    // Highest when a leg passes under the body, lowest as a foot lands.
    const double bob = -2.5 * std::sin(kPi * (f % 20) / 20.0);
    // The bob moves everything but the feet; they stay on the ground and the knees take up the
    // difference.
    const QPointF hip(82, 78 + bob);
    const double armPhase = 2 * kPi * (f % 40) / 40.0;

    leg(p, hip + QPointF(4, 0), farFoot, kFarFur);
    // Arms swing against the legs of their own side: at frame 0 the near foot is in front while
    // the near arm is back at -0.45.
    arm(p, QPointF(92, 48 + bob), 0.45 * std::cos(armPhase), kFarFur);

    // Body and head.
    const QPainterPath body = furry(QPointF(80, 60 + bob), 34, 36, 0.07, 44);
    draw(p, body, kFur);
    p.save();
    // Keeps the shading inside the shaggy outline. The restore below drops the clip before the
    // head, which reaches beyond the body.
    p.setClipPath(body);
    p.setBrush(alpha(kFurShade, 0.9));
    p.drawEllipse(QPointF(62, 80 + bob), 34, 28);
    p.restore();
    const QPainterPath head = furry(QPointF(98, 30 + bob), 21, 19, 0.1, 30, 0.2);
    draw(p, head, kFur);
    // Little horns, a face and a friendly mouth.
    QPainterPath horn;
    horn.moveTo(90, 16 + bob);
    horn.quadTo(87, 9 + bob, 92, 6 + bob);
    horn.quadTo(92, 10 + bob, 96, 14 + bob);
    horn.closeSubpath();
    draw(p, horn, rgb(0xe8dcc0));
    QPainterPath face;
    face.addEllipse(QRectF(98, 24 + bob, 22, 18));
    draw(p, face, kSkin);
    p.setBrush(rgb(0x1a2030));
    p.drawEllipse(QPointF(107, 30 + bob), 2.2, 2.6);
    p.drawEllipse(QPointF(115, 30 + bob), 2.0, 2.4);
    p.setPen(QPen(rgb(0x1a2030), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath mouth;
    mouth.moveTo(106, 37 + bob);
    mouth.quadTo(111, 40 + bob, 116, 36 + bob);
    p.drawPath(mouth);
    p.setPen(Qt::NoPen);

    leg(p, hip, nearFoot, kFur);
    arm(p, QPointF(74, 46 + bob), -0.45 * std::cos(armPhase), kFur);
}

} // namespace

namespace {

constexpr SheetLayout kLayout{YetiSheet::kColumns, YetiSheet::kRows, YetiSheet::kCellWidth, YetiSheet::kCellHeight, YetiSheet::kFrames};

} // namespace

QImage YetiSheet::frame(int index)
{
    return kLayout.cell(index, paintFrame);
}

QImage YetiSheet::render()
{
    return kLayout.sheet(frame);
}
