// Draws the program's own pictures (button icons, canvas backdrops, list-row
// pictures and the about logo) and writes them as PNG files into a folder:
//
//   velorin_make_pictures <folder> [--sheet <contact-sheet.png>] [--icon <icon.png>]
//
// With --sheet it also writes a contact sheet that shows every picture
// enlarged on the grey of the buttons, to check the designs by eye. With
// --icon it also writes the program's icon for desktops: the about logo
// drawn at 256 x 256, a size icon themes list (desktop/velorin.png).

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace {

// One flat palette for every picture.
const QColor kInk(0x37, 0x41, 0x4b);  // outlines and dark parts
const QColor kPaper(Qt::white);
const QColor kTextLine(0x9a, 0xa8, 0xb6);  // ruled lines on pages
const QColor kFold(0xd5, 0xdc, 0xe3);      // dog-ear of a page
const QColor kRed(0xd9, 0x3f, 0x3f);
const QColor kGreen(0x2e, 0x9d, 0x57);
const QColor kOrange(0xf0, 0xa2, 0x2e);
const QColor kWood(0xcf, 0x94, 0x4f);
const QColor kPink(0xec, 0x80, 0x92);
const QColor kSteel(0x8a, 0x96, 0xa3);
// Used only behind the cells of the contact sheet; the pictures themselves stay transparent around
// their shapes.
const QColor kButtonGrey(0xe9, 0xe9, 0xe9);  // back colour of the buttons

// The main window's pictures are blue; their twins in the HTML viewer window
// are teal, so that each pair stays two distinguishable files.
struct Accent {
    // The main colour of a shape, such as an arrow's body or a globe's disc.
    QColor fill;
    // The pale tint, for lines and areas that lie on or inside the main colour.
    QColor light;
    // The deep shade, for outlines and for the letter pictures.
    QColor dark;
};
const Accent kBlue{QColor(0x2f, 0x7f, 0xd8), QColor(0xd6, 0xe8, 0xfa), QColor(0x1d, 0x5c, 0xa6)};
const Accent kTeal{QColor(0x1c, 0x9c, 0x97), QColor(0xd3, 0xf0, 0xee), QColor(0x12, 0x6e, 0x6a)};

// ---------------------------------------------------------------------------
// Shared drawing helpers. Outlines are 1 px on half-pixel coordinates so the
// small icons stay crisp.

QPen pen(const QColor& colour, qreal width = 1.0, Qt::PenCapStyle cap = Qt::FlatCap) {
    // A flat cap ends a line exactly at its last point, where a square one would run half a width
    // past it. The miter join keeps corners pointed.
    return QPen(colour, width, Qt::SolidLine, cap, Qt::MiterJoin);
}

// Fills a shape and outlines it; an invalid outline colour draws none.
void shape(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& outline = QColor(),
           qreal width = 1.0) {
    // Brush and pen are both set on each call because the painter keeps what the last helper left.
    // Without the NoPen branch below, a shape with no outline would be edged with the previous
    // line's pen.
    p.setBrush(fill);
    if (outline.isValid())
        p.setPen(pen(outline, width));
    else
        p.setPen(Qt::NoPen);
    p.drawPath(path);
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    // The points go round the edge in order. Adding them leaves the path open, so closeSubpath
    // supplies the last edge and its corner join.
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(const QRectF& r, qreal radius) {
    QPainterPath path;
    // The radius is in the picture's own units, not a percentage. Callers pass 0 to get a plain
    // rectangle.
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath circle(const QPointF& centre, qreal radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// Draws an open polyline (no fill).
void strokeLine(QPainter& p, std::initializer_list<QPointF> points, const QPen& linePen) {
    p.setPen(linePen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(QList<QPointF>(points)));
}

// A sheet of paper with a folded top-right corner and ruled text lines.
void page(QPainter& p, const QRectF& r, int lines) {
    // The fold is taken from the shorter side and rounded to whole units, so that its edges stay
    // on the same half-pixel grid as the page. A 9 x 11 page gives 2.7, so 3; a 13 x 13 page gives
    // 3.9, so 4.
    const qreal fold = std::round(std::min(r.width(), r.height()) * 0.3);
    const QPointF foldTop(r.right() - fold, r.top());
    const QPointF foldSide(r.right(), r.top() + fold);
    shape(p, polygon({r.topLeft(), foldTop, foldSide, r.bottomRight(), r.bottomLeft()}), kPaper, kInk);
    // Drawn after the sheet, whose slanted edge it shares, so the flap's outline lies on top.
    shape(p, polygon({foldTop, {foldTop.x(), foldSide.y()}, foldSide}), kFold, kInk);
    for (int i = 0; i < lines; ++i) {
        // Lines start 2 below the fold and stand 2 apart. For a 9 x 11 page with its top at 0.5
        // they fall at 5.5, 7.5 and 9.5, above the bottom edge at 11.5. Nothing here stops at that
        // edge, so the caller picks a count that fits.
        const qreal y = r.top() + fold + 2 + 2 * i;
        strokeLine(p, {{r.left() + 1.5, y}, {r.right() - 1.5, y}}, pen(kTextLine));
    }
}

// A bookmark ribbon: a band with a V notch cut into its lower end.
QPainterPath ribbon(const QRectF& r, qreal notch) {
    // The notch is the height of the cut. With a 7 x 13 band at (4.5, 0.5) and a notch of 3.5, the
    // lower corners are at y 13.5 and the middle point is at (8, 10).
    return polygon({r.topLeft(), r.topRight(), r.bottomRight(), {r.center().x(), r.bottom() - notch}, r.bottomLeft()});
}

// A solid arrow pointing forward (right) or back (left), filling a square.
void arrow(QPainter& p, const QRectF& box, bool back, const Accent& accent) {
    // The arrow is designed on a 16 x 16 grid, and this is one grid step. It comes from the width
    // alone and scales the heights too, so the box must be square.
    const qreal u = box.width() / 16;
    // A back arrow is the same outline with x mirrored: the tip at (15, 8) lands on (1, 8). One
    // list of points thus serves both directions.
    auto at = [&](qreal x, qreal y) { return QPointF(box.left() + u * (back ? 16 - x : x), box.top() + u * y); };
    shape(p,
          polygon({at(1.5, 5.5), at(8.5, 5.5), at(8.5, 1.5), at(15, 8), at(8.5, 14.5), at(8.5, 10.5), at(1.5, 10.5)}),
          accent.fill, accent.dark);
}

// A capital A drawn as strokes, standing on the bottom of its box.
void letterA(QPainter& p, const QRectF& box, qreal stroke, const QColor& colour) {
    // Apex and feet are moved in by half the stroke, since the pen spreads to both sides of the
    // path. A 9 x 10 box at (3.5, 4.5) with stroke 2 puts the apex at (8, 5.5) and the feet at
    // (4.5, 14.5) and (11.5, 14.5).
    const QPointF apex(box.center().x(), box.top() + stroke / 2);
    const QPointF footLeft(box.left() + stroke / 2, box.bottom());
    const QPointF footRight(box.right() - stroke / 2, box.bottom());
    const qreal along = 0.62;  // crossbar height, as a share of the leg
    QPainterPath path;
    path.moveTo(footLeft);
    path.lineTo(apex);
    path.lineTo(footRight);
    // The second moveTo starts a separate stroke, so the right foot is not joined to the crossbar.
    // Both ends of the bar are found by going the same share down each leg, which puts them on the
    // legs' centre lines and keeps the bar level.
    path.moveTo(apex + (footLeft - apex) * along);
    path.lineTo(apex + (footRight - apex) * along);
    p.setPen(pen(colour, stroke));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// A globe with meridian and parallels.
void globe(QPainter& p, const QPointF& c, qreal r, const Accent& accent) {
    const QPainterPath disc = circle(c, r);
    shape(p, disc, accent.fill);
    p.save();
    // The parallels are drawn across the full width of the globe, so off the equator they would
    // stick out of the disc without this clip.
    p.setClipPath(disc);
    p.setPen(pen(accent.light));
    p.setBrush(Qt::NoBrush);
    // The half-width is rounded for the same reason as the parallels below: radius 5.5 gives 2 and
    // radius 8.5 gives 4.
    p.drawEllipse(c, std::round(r * 0.45), r);
    const qreal parallel = std::round(r * 0.5);  // whole pixels keep the lines sharp
    for (qreal dy : {-parallel, 0.0, parallel})
        p.drawLine(QPointF(c.x() - r, c.y() + dy), QPointF(c.x() + r, c.y() + dy));
    // The clip has to go before the rim is drawn, or the outer half of the rim's line would be cut
    // away.
    p.restore();
    // The rim comes last to cover the ends of the lines, with a transparent fill so that the lines
    // stay visible.
    shape(p, disc, Qt::transparent, accent.dark);
}

// A round badge ringed in white so that it stands off the picture below.
void badge(QPainter& p, const QPointF& c, qreal r, const QColor& fill) {
    // The white disc is one unit larger in radius than the coloured one, which leaves the ring.
    // For radius 5 they are 5.5 and 4.5.
    shape(p, circle(c, r + 0.5), kPaper);
    shape(p, circle(c, r - 0.5), fill);
}

void goArrowGlyph(QPainter& p, const QPointF& c, qreal r) {
    // The round caps blend the shaft's end, at 0.45 of the radius, into the head's point at 0.5,
    // so the two strokes read as one arrow.
    const QPen white = pen(kPaper, 1.6, Qt::RoundCap);
    strokeLine(p, {c + QPointF(-r * 0.55, 0), c + QPointF(r * 0.45, 0)}, white);
    strokeLine(p, {c + QPointF(0, -r * 0.45), c + QPointF(r * 0.5, 0), c + QPointF(0, r * 0.45)}, white);
}

QPainterPath gear(const QPointF& c, qreal outer, qreal inner, qreal hole, int teeth) {
    // Tooth width follows the outer radius only. More teeth therefore narrow the gaps between
    // them: for an outer radius of 11 each tooth is 4.4 wide, whatever their number.
    const qreal toothWidth = outer * 0.4;
    QPainterPath path = circle(c, inner);
    for (int i = 0; i < teeth; ++i) {
        QTransform turn;
        // QTransform applies the later call first: the tooth is turned about the origin and then
        // moved to the gear's centre. The other order would swing the teeth around the canvas
        // corner.
        turn.translate(c.x(), c.y());
        turn.rotate(360.0 * i / teeth);
        // Each tooth is built pointing up from the origin and reaches 2 units into the disc, so
        // its rounded inner corners are hidden. With radii 11 and 8 it spans 11 down to 6. Uniting
        // the paths leaves one outer contour, so no outline runs between tooth and disc.
        path = path.united(turn.map(roundedRect(QRectF(-toothWidth / 2, -outer, toothWidth, outer - inner + 2), 1)));
    }
    // The hole is cut after the teeth are joined, and stays transparent in the finished picture.
    return path.subtracted(circle(c, hole));
}

// A four-pointed sparkle.
QPainterPath sparkle(const QPointF& c, qreal r) {
    // The inner corners sit close to the centre, at 0.28 of the radius on both axes, which is what
    // makes the four points slender.
    const qreal w = r * 0.28;
    return polygon({c + QPointF(0, -r), c + QPointF(w, -w), c + QPointF(r, 0), c + QPointF(w, w), c + QPointF(0, r),
                    c + QPointF(-w, w), c + QPointF(-r, 0), c + QPointF(-w, -w)});
}

// ---------------------------------------------------------------------------
// The pictures. Each draws into a canvas that starts out transparent.

using Draw = std::function<void(QPainter&, const QRectF& canvas)>;

void copyDocuments(QPainter& p, const QRectF&) {
    page(p, {1.5, 0.5, 9, 11}, 3);
    // The second page is drawn over the first, 4 units right and down, and ends at (14.5, 15.5),
    // just inside the 16 x 16 canvas.
    page(p, {5.5, 4.5, 9, 11}, 3);
}

void pasteClipboard(QPainter& p, const QRectF&) {
    // Back to front: the board, its clip, then the page that covers the lower right of the board.
    shape(p, roundedRect({1.5, 1.5, 11, 14}, 1.5), kWood, kInk);
    shape(p, roundedRect({4.5, 0.5, 5, 3}, 1), kSteel, kInk);
    page(p, {6.5, 5.5, 9, 10}, 2);
}

void eraser(QPainter& p, const QRectF&) {
    strokeLine(p, {{0.5, 15.5}, {12, 15.5}}, pen(kSteel));
    p.save();
    // From here the eraser is drawn lying flat around its own middle. The turn of -45 degrees
    // sends its left end to the lower left, towards the line just drawn.
    p.translate(9, 7);
    p.rotate(-45);
    // Pink rubber at the tip, blue sleeve behind it.
    const QRectF body(-6.5, -3, 13, 6);
    const QPainterPath outline = roundedRect(body, 1.2);
    shape(p, outline, kBlue.fill);
    // The pink block has square corners, and the clip trims them to the rounded body.
    p.setClipPath(outline);
    shape(p, roundedRect({body.left(), body.top(), 5.5, body.height()}, 0), kPink);
    // Clipping ends before the outline is drawn, so that the line keeps its full width.
    p.setClipping(false);
    shape(p, outline, Qt::transparent, kInk);
    p.restore();
}

void stopSign(QPainter& p, const QRectF& canvas) {
    auto octagon = [&](qreal apothem) {
        // The apothem is the distance from the centre to a side, and the corners lie further out
        // by 1 / cos(22.5°). For 7.5 the radius is about 8.12.
        const qreal radius = apothem / std::cos(std::numbers::pi / 8);
        QPolygonF corners;
        for (int i = 0; i < 8; ++i) {
            // Starting at 22.5 degrees makes the top and the sides flat. On the 16 x 16 canvas
            // they fall at 0.5 and 15.5, so the outline fits exactly inside.
            const qreal angle = std::numbers::pi / 8 + i * std::numbers::pi / 4;
            corners << canvas.center() + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
        QPainterPath path;
        path.addPolygon(corners);
        path.closeSubpath();
        return path;
    };
    shape(p, octagon(7.5), kRed, kRed.darker(140));
    shape(p, roundedRect({5, 5, 6, 6}, 0.5), kPaper);
}

void openBook(QPainter& p, const Accent& accent) {
    // The cover goes first; the leaves then hide all but its edges.
    shape(p, polygon({{0.5, 3.5}, {8, 5}, {15.5, 3.5}, {15.5, 13.5}, {8, 15.5}, {0.5, 13.5}}), accent.fill,
          accent.dark);
    for (bool right : {false, true}) {
        // The right leaf is the left one mirrored about x = 8. Points on the spine map to
        // themselves, so the two leaves meet there.
        auto at = [&](qreal x, qreal y) { return QPointF(right ? 16 - x : x, y); };
        QPainterPath leaf;
        leaf.moveTo(at(8, 4));
        leaf.quadTo(at(5, 1.5), at(1.5, 2.5));
        leaf.lineTo(at(1.5, 12.5));
        leaf.quadTo(at(5, 11.5), at(8, 14));
        leaf.closeSubpath();
        shape(p, leaf, kPaper, kInk);
        for (qreal y : {6.5, 9.5})
            strokeLine(p, {at(3, y), at(7, y)}, pen(kTextLine));
    }
}

void hourglass(QPainter& p, const QRectF&) {
    QPainterPath glass;
    glass.moveTo(5.5, 3.5);
    glass.lineTo(14.5, 3.5);
    // The curves narrow the glass to a neck from 9.2 to 10.8 at half height, and the lower half
    // mirrors the upper one.
    glass.quadTo(14.5, 8, 10.8, 10);
    glass.quadTo(14.5, 12, 14.5, 16.5);
    glass.lineTo(5.5, 16.5);
    glass.quadTo(5.5, 12, 9.2, 10);
    glass.quadTo(5.5, 8, 5.5, 3.5);
    shape(p, glass, kBlue.light, kInk);
    shape(p, polygon({{7.5, 6}, {12.5, 6}, {10, 9.5}}), kOrange);
    shape(p, polygon({{6.5, 16.5}, {13.5, 16.5}, {10, 12.5}}), kOrange);
    // The stream starts at the tip of the upper sand and ends inside the lower heap, whose top is
    // at 12.5, so no gap shows.
    strokeLine(p, {{10, 9.5}, {10, 14}}, pen(kOrange));
    // The end plates come last because they cover the flat ends of the glass, at 3.5 and 16.5.
    for (qreal y : {1.0, 16.5})
        shape(p, roundedRect({3.5, y, 13, 2.5}, 1), kInk);
}

void monitor(QPainter& p, const QRectF&) {
    shape(p, roundedRect({0, 1, 16, 11}, 1.5), kInk);
    shape(p, roundedRect({2, 3, 12, 7}, 0), kBlue.fill);
    // The highlight is a triangle in the screen's upper left corner, and shares that corner with
    // the screen so that it stays within it.
    shape(p, polygon({{2, 3}, {9, 3}, {2, 8}}), kBlue.light.lighter(105));
    shape(p, roundedRect({6, 12, 4, 2}, 0), kSteel);
    shape(p, roundedRect({3, 14, 10, 2}, 1), kInk);
}

void network(QPainter& p, const QRectF&) {
    strokeLine(p, {{8.5, 4.5}, {8.5, 8.5}}, pen(kInk));
    strokeLine(p, {{3.5, 11.5}, {3.5, 8.5}, {12.5, 8.5}, {12.5, 11.5}}, pen(kInk));
    // The boxes are drawn over the wires. Each wire ends on the edge of a box, at 4.5 or 11.5, so
    // moving a box means moving its wire too.
    for (const QRectF& node : {QRectF(5.5, 0.5, 6, 4), QRectF(0.5, 11.5, 6, 4), QRectF(9.5, 11.5, 6, 4)})
        shape(p, roundedRect(node, 1), kGreen, kInk);
}

void browserWindow(QPainter& p, const QRectF&) {
    const QPainterPath frame = roundedRect({1.5, 2.5, 21, 19}, 2);
    shape(p, frame, kPaper);
    p.save();
    p.setClipPath(frame);
    // The title bar is a plain rectangle larger than the window; the clip gives it the frame's
    // rounded upper corners.
    shape(p, roundedRect({0, 0, 24, 7.5}, 0), kBlue.fill);
    p.restore();
    for (qreal x : {4.5, 7.5, 10.5})
        shape(p, circle({x, 5}, 1), kPaper);
    // The frame is outlined only now, unclipped and over the title bar, which would otherwise
    // cover its upper edge.
    shape(p, frame, Qt::transparent, kInk);
    strokeLine(p, {{1.5, 7.5}, {22.5, 7.5}}, pen(kInk));
    globe(p, {12, 14.5}, 5.5, kBlue);
}

void connect(QPainter& p, const Accent& accent) {
    globe(p, {9.5, 9.5}, 8.5, accent);
    // The white ring of the badge reaches 16.5 + 5.5 = 22, exactly the edge of the 22 x 22 canvas.
    badge(p, {16.5, 16.5}, 5, kGreen);
    goArrowGlyph(p, {16.5, 16.5}, 5);
}

void homePage(QPainter& p, const QRectF&) {
    shape(p, roundedRect({13.5, 2.5, 3, 6}, 0), kSteel, kInk);
    shape(p, roundedRect({3.5, 9.5, 13, 9}, 0), kPaper, kInk);
    shape(p, roundedRect({8.5, 12.5, 3, 6}, 0), kBlue.fill, kInk);
    // The roof is last because it hides the foot of the chimney and the top of the wall.
    shape(p, polygon({{0.5, 10.5}, {10, 1.5}, {19.5, 10.5}}), kRed, kRed.darker(140));
}

void headerBookmark(QPainter& p, const QRectF&) {
    shape(p, ribbon({4.5, 0.5, 7, 13}, 3.5), kRed, kRed.darker(140));
    strokeLine(p, {{6.5, 2}, {6.5, 8}}, pen(kRed.lighter(140)));
}

void sourcePage(QPainter& p, const QRectF&) {
    // No ruled lines are asked for, which leaves the page free for the code brackets.
    page(p, {1.5, 0.5, 13, 13}, 0);
    const QPen code = pen(kBlue.fill, 1.2);
    strokeLine(p, {{5.5, 6}, {3.5, 8.5}, {5.5, 11}}, code);
    strokeLine(p, {{9, 6}, {7, 11}}, code);
    strokeLine(p, {{10.5, 6}, {12.5, 8.5}, {10.5, 11}}, code);
}

void preferencesGear(QPainter& p, const QRectF& canvas) {
    shape(p, gear(canvas.center(), 11, 8, 3.5, 8), kSteel, kInk);
    // A lighter collar around the hole. The hole is taken out of it as well, or the collar would
    // fill the gear's transparent centre.
    shape(p, circle(canvas.center(), 5.5).subtracted(circle(canvas.center(), 3.5)), kSteel.lighter(125));
}

// The about dialog's logo: a page with a bookmark ribbon and a pencil on a
// rounded tile.
void logo(QPainter& p, const QRectF& canvas) {
    // Only this tile follows the canvas; the rest of the logo uses fixed coordinates for 200 x
    // 200. Other sizes come from render(), which scales the painter.
    shape(p, roundedRect(canvas.adjusted(4, 4, -4, -4), 40), kBlue.fill);
    // The page's shadow: the same rectangle, moved 8 units right and down.
    shape(p, roundedRect({54, 42, 100, 128}, 10), kBlue.dark);
    shape(p, roundedRect({46, 34, 100, 128}, 10), kPaper);
    const QPen line = pen(kBlue.light.darker(108), 7, Qt::RoundCap);
    const qreal lengths[] = {60, 72, 48, 66};
    for (int i = 0; i < 4; ++i)
        strokeLine(p, {{62, 86.0 + 18 * i}, {62 + lengths[i], 86.0 + 18 * i}}, line);
    strokeLine(p, {{62, 60}, {100, 60}}, pen(kInk, 9, Qt::RoundCap));
    // The ribbon starts 8 units above the page's top edge, so it seems to hang over it.
    shape(p, ribbon({112, 26, 24, 58}, 12), kRed);

    p.save();
    p.translate(140, 136);
    // The pencil is laid out along the x axis, point to the left. After the turn its tip, 52 units
    // from the origin, is at about (103, 173) and the rubber is at the upper right.
    p.rotate(-45);
    const qreal half = 11;
    shape(p, roundedRect({28, -half, 18, 2 * half}, 5), kPink);
    // The metal band overlaps the rubber by 2 units and is drawn after it, so no seam shows
    // between them.
    shape(p, roundedRect({20, -half, 10, 2 * half}, 0), kSteel);
    shape(p, roundedRect({-30, -half, 50, 2 * half}, 0), kOrange);
    strokeLine(p, {{-30, -half / 3}, {20, -half / 3}}, pen(kOrange.lighter(125), 4));
    shape(p, polygon({{-30, -half}, {-30, half}, {-52, 0}}), QColor(0xf5, 0xd7, 0xa1));
    // The lead must keep to the slope of the wooden cone, which narrows from 11 to 0 over 22
    // units. At -45, 7 units from the tip, the half-width is 11 * 7 / 22 = 3.5, or about 0.32 of
    // the full one.
    shape(p, polygon({{-45, -half * 0.32}, {-45, half * 0.32}, {-52, 0}}), kInk);
    p.restore();

    shape(p, sparkle({160, 46}, 14), kPaper);
    shape(p, sparkle({34, 176}, 8), kBlue.light);
}

// One row of the table. Name is the base name of the PNG file and the label on the contact sheet;
// size is both the saved size in pixels and the coordinate space in which draw works.
struct Picture {
    const char* name;
    QSize size;
    Draw draw;
};

// Every picture the program ships, in the program's own order. Sizes fit the
// controls that show them: 16 px beside a caption or in a 24 px button,
// larger in the caption-less buttons, exactly the canvas for backdrops.
const std::vector<Picture>& pictures() {
    // Built once, on the first call. Many of the draw functions use fixed coordinates, so a size
    // changed here needs its drawing changed as well. Names must differ, since a repeated one
    // would overwrite the earlier file.
    static const std::vector<Picture> table{
        {"brwsicon", {24, 24}, browserWindow},
        {"fileic1", {16, 16}, copyDocuments},
        {"fileic2", {16, 16}, pasteClipboard},
        {"mgb2new2", {16, 16}, eraser},
        {"stpic2", {16, 16}, stopSign},
        {"bkicn2", {16, 16}, [](QPainter& p, const QRectF&) { openBook(p, kBlue); }},
        {"bkicn21", {16, 16}, [](QPainter& p, const QRectF&) { openBook(p, kTeal); }},
        {"wctnew", {20, 20}, hourglass},
        {"ne7new", {16, 16}, monitor},
        {"leftarrow2", {16, 16}, [](QPainter& p, const QRectF& c) { arrow(p, c, true, kTeal); }},
        {"rightarrow1", {16, 16}, [](QPainter& p, const QRectF& c) { arrow(p, c, false, kTeal); }},
        {"A_small",
         {16, 16},
         [](QPainter& p, const QRectF&) {
             letterA(p, {3.5, 4.5, 9, 10}, 2, kTeal.dark);
         }},
        {"A_large",
         {16, 16},
         [](QPainter& p, const QRectF&) {
             // The large and the small letter stand on the same baseline: 1 + 13.5 and 4.5 + 10
             // both give 14.5.
             letterA(p, {1, 1, 14, 13.5}, 2.4, kTeal.dark);
         }},
        {"A_small1",
         {16, 16},
         [](QPainter& p, const QRectF&) {
             letterA(p, {3.5, 4.5, 9, 10}, 2, kBlue.dark);
         }},
        {"A_large1",
         {16, 16},
         [](QPainter& p, const QRectF&) {
             letterA(p, {1, 1, 14, 13.5}, 2.4, kBlue.dark);
         }},
        {"leftarrow3", {16, 16}, [](QPainter& p, const QRectF& c) { arrow(p, c, true, kBlue); }},
        {"rightarrow2", {16, 16}, [](QPainter& p, const QRectF& c) { arrow(p, c, false, kBlue); }},
        {"neticon", {22, 22}, [](QPainter& p, const QRectF&) { connect(p, kTeal); }},
        {"neticon1", {22, 22}, [](QPainter& p, const QRectF&) { connect(p, kBlue); }},
        {"neticon3", {20, 20}, homePage},
        {"sy7new2", {16, 16}, network},
        {"fxicalf2", {16, 14}, headerBookmark},
        {"fxicalf21", {16, 14}, sourcePage},
        {"preficon3", {24, 24}, preferencesGear},
        {"chibi_iconyou_edt_bookmark2_200x200", {200, 200}, logo},
    };
    return table;
}

// The picture drawn at its own size, or scaled to another.
QImage render(const Picture& picture, QSize size = {}) {
    // A default QSize counts as empty, so leaving the argument out selects the picture's own size.
    if (size.isEmpty())
        size = picture.size;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling the painter redraws the shapes at the new size instead of enlarging pixels, so edges
    // stay sharp. The logo at 256 x 256 is drawn with a factor of 1.28. A size of other
    // proportions would stretch the picture.
    p.scale(qreal(size.width()) / picture.size.width(), qreal(size.height()) / picture.size.height());
    // The canvas is given in the picture's own units, whatever the image size, because the scale
    // is already set on the painter.
    picture.draw(p, QRectF(QPointF(0, 0), picture.size));
    return image;
}

// All pictures in a grid, small ones enlarged 4x without smoothing (and once
// more at their real size in the cell's corner), on the buttons' grey.
QImage contactSheet(const std::vector<QImage>& images) {
    const int cellWidth = 220, cellHeight = 240, columns = 5;
    // Rounds up, so that a last row that is only partly filled still gets its space: 25 pictures
    // need 5 rows, 26 would need 6.
    const int rows = int(images.size() + columns - 1) / columns;
    QImage sheet(columns * cellWidth, rows * cellHeight, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (size_t i = 0; i < images.size(); ++i) {
        const QImage& image = images[i];
        // Cells fill row by row. Index 7 is in column 2 of row 1, counted from 0, so its corner is
        // at (440, 240).
        const QRect cell(int(i % columns) * cellWidth, int(i / columns) * cellHeight, cellWidth, cellHeight);
        p.fillRect(cell.adjusted(4, 4, -4, -4), kButtonGrey);
        const int zoom = std::max(image.width(), image.height()) <= 32 ? 4 : 1;
        const QImage large = image.scaled(image.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // The picture is centred in a band 200 high that starts 16 below the cell's top. The logo
        // fills that band exactly, which leaves 24 for the caption.
        p.drawImage(cell.left() + (cellWidth - large.width()) / 2, cell.top() + 16 + (200 - large.height()) / 2, large);
        if (zoom > 1)
            p.drawImage(cell.topLeft() + QPoint(10, 10), image);
        const QRect caption = cell.adjusted(8, 0, -8, -8);
        // The label is looked up by index, so the images must be in the table's order and no more
        // than it has rows.
        const QString label = QStringLiteral("%1 (%2x%3)")
                                  .arg(QString::fromLatin1(pictures()[i].name))
                                  .arg(image.width())
                                  .arg(image.height());
        p.setPen(kInk);
        // Cutting a long name in the middle keeps its beginning and the size at its end readable.
        p.drawText(caption, Qt::AlignHCenter | Qt::AlignBottom,
                   p.fontMetrics().elidedText(label, Qt::ElideMiddle, caption.width()));
    }
    return sheet;
}

}  // namespace

// Returns 0 when everything was written and 1 at the first failure; files written before that stay
// in the folder.
int main(int argc, char* argv[]) {
    // A tool without windows: never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform while this object is built, so the variable has to be set before. The
    // application object is also needed for the text on the contact sheet.
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the program's PNG pictures into a folder."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Folder to write the pictures into."));
    const QCommandLineOption sheetOption(
        QStringLiteral("sheet"), QStringLiteral("Also write a contact sheet of all pictures."), QStringLiteral("file"));
    parser.addOption(sheetOption);
    const QCommandLineOption iconOption(QStringLiteral("icon"),
                                        QStringLiteral("Also write the program's icon: the about logo at 256 x 256."),
                                        QStringLiteral("file"));
    parser.addOption(iconOption);
    // Ends the program itself for --help and for an option it does not know.
    parser.process(app);
    // Exactly one folder is required. showHelp prints the usage and exits with code 1, so the code
    // below can rely on the first argument.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    const QDir folder(parser.positionalArguments().constFirst());
    // Creates the folder itself together with any missing parents, and also succeeds if it is
    // already there.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "Cannot create the folder %s\n", qPrintable(folder.path()));
        return 1;
    }

    std::vector<QImage> images;
    for (const Picture& picture : pictures()) {
        // The images are kept so that the contact sheet shows the same pixels as the saved files.
        images.push_back(render(picture));
        const QString file = folder.filePath(QString::fromLatin1(picture.name) + QStringLiteral(".png"));
        if (!images.back().save(file, "PNG")) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(file));
            return 1;
        }
    }

    if (parser.isSet(iconOption)) {
        // This path is used as given: a relative one counts from the working directory, not from
        // the pictures' folder.
        const QString file = parser.value(iconOption);
        const auto logo = std::find_if(pictures().begin(), pictures().end(), [](const Picture& picture) {
            // The comparison is by text, not by pointer. Renaming the logo's row in the table
            // needs the same change here.
            return QLatin1String(picture.name) == QLatin1String("chibi_iconyou_edt_bookmark2_200x200");
        });
        if (!render(*logo, {256, 256}).save(file, "PNG")) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(file));
            return 1;
        }
    }

    if (parser.isSet(sheetOption)) {
        const QString file = parser.value(sheetOption);
        // Comes after the loop because it needs the whole list of images, one for each row of the
        // table.
        if (!contactSheet(images).save(file, "PNG")) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
