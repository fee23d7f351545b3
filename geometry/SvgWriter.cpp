/*
 * Turns one prepared frame of the map view into the text of an SVG, and holds the colours, sizes
 * and shapes of the marks. WriteSvg appends to a single string from back to front, since SVG
 * paints later elements over earlier ones: background, grid, brushes, patches, route, marks, then
 * texts. The shapes sit in a group that flips the vertical axis, so they are written in plain
 * world coordinates, while texts come after that group closes and negate v themselves. Sizes meant
 * in pixels are multiplied by the world size of a pixel, because the viewBox is in world units.
 */
#include "geometry/SvgWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace velmo {

std::uint32_t MapStyle::Brush(BrushKind kind) {
    switch (kind) {
    case BrushKind::World:
        return 0x6b7480;
    case BrushKind::Trigger:
        return 0xd9a441;
    case BrushKind::Scripted:
        return 0x4fb3d9;
    default:
        return 0x8c93a8;
    }
}

std::uint32_t MapStyle::Mark(MarkKind kind) {
    switch (kind) {
    case MarkKind::Character:
        return 0xff5f56;
    case MarkKind::Marker:
        return 0x5fd38d;
    case MarkKind::Scripted:
        return 0x4fb3d9;
    case MarkKind::PathCorner:
        return 0xb48ef0;
    case MarkKind::Trigger:
        return 0xd9a441;
    case MarkKind::Light:
        return 0x6d6a4e;
    default:
        return 0x9aa3ad;
    }
}

std::uint32_t MapStyle::Problem(MarkSeverity severity) {
    // Anything but Error gets the warning colour, so the caller has to leave out None itself.
    return severity == MarkSeverity::Error ? 0xff3b30 : 0xffa500;
}

double MapStyle::Radius(MarkKind kind) {
    switch (kind) {
    case MarkKind::Character:
    case MarkKind::Scripted:
        return 5;
    case MarkKind::Marker:
    case MarkKind::Trigger:
        return 4.5;
    case MarkKind::Light:
        return 2;
    default:
        return 3;
    }
}

// Points are in units of the mark's radius, and WriteSvg multiplies them by it. Marker is a
// diamond, Scripted a square, PathCorner a triangle pointing up and Trigger a plus sign with arms
// 0.6 wide. The square's corners reach about 1.13 radii from the centre, a little outside a circle
// of the same radius.
std::vector<std::array<double, 2>> MapStyle::Shape(MarkKind kind) {
    switch (kind) {
    case MarkKind::Marker:
        return {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    case MarkKind::Scripted:
        return {{-0.8, -0.8}, {0.8, -0.8}, {0.8, 0.8}, {-0.8, 0.8}};
    case MarkKind::PathCorner:
        return {{0, 1}, {0.87, -0.5}, {-0.87, -0.5}};
    case MarkKind::Trigger:
        return {{-1, 0.3}, {-0.3, 0.3}, {-0.3, 1}, {0.3, 1},   {0.3, 0.3},   {1, 0.3},
                {1, -0.3}, {0.3, -0.3}, {0.3, -1}, {-0.3, -1}, {-0.3, -0.3}, {-1, -0.3}};
    default:
        return {};
    }
}

bool MapStyle::Filled(MarkKind kind) {
    return kind != MarkKind::Other;
}

// std::to_chars ignores the locale, so the decimal sign is a point as SVG needs. It writes no
// terminating zero, hence the string is built from the end pointer it returns.
std::string ShortestNumber(double value) {
    char buffer[64];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

namespace {

std::string Colour(std::uint32_t rgb) {
    // Room for "#", six digits and the terminating zero. The mask in the call below keeps the
    // number to six digits, and %06x pads small ones, so 0xff gives #0000ff.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06x", rgb & 0xffffffu);
    return buffer;
}

// A name's bytes as XML text: each byte as the Latin-1 character it is.
std::string Escaped(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // XML 1.0 forbids most control characters even when escaped, so each one becomes a
            // space, tabs and line ends included.
            if (byte < 0x20)
                out += ' ';
            else if (byte < 0x80)
                out += c;
            else {
                // Latin-1 codes from 0x80 up take two bytes in UTF-8, the encoding the header
                // declares: the top two bits go into the first byte and the low six into the
                // second. Byte 0xe9 becomes 0xc3 0xa9.
                out += static_cast<char>(0xc0 | (byte >> 6));
                out += static_cast<char>(0x80 | (byte & 0x3f));
            }
        }
    }
    return out;
}

const char* KindName(MarkKind kind) {
    // Indexed by the value of MarkKind, so the entries have to keep the order of that enum and
    // grow with it.
    static const char* const names[] = {"character", "marker", "scripted", "path-corner",
                                        "trigger",   "light",  "other"};
    return names[static_cast<std::size_t>(kind)];
}

} // namespace

std::string WriteSvg(const MapScene& scene, const ViewTransform& transform, const Drawing& drawing,
                     const Overlays& overlays, double textHeight) {
    // At a scale of 0.5 pixels to a world unit this is 2, and a picture 800 pixels wide spans 1600
    // units.
    const double unit = 1 / transform.scale; // a pixel in world units
    const std::array<double, 2> topLeft = transform.ToWorld(0, 0);
    const double spanU = transform.width * unit, spanV = transform.height * unit;
    const auto n = ShortestNumber;
    std::string svg;
    svg.reserve(1 << 16);
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // SVG's y runs down while v runs up, so the top edge is at -v: a top-left corner at v = 500
    // gives a viewBox starting at y = -500. Width and height stay in pixels, which makes the
    // picture open at the size of the view.
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n(transform.width) +
           "\" height=\"" + n(transform.height) + "\" viewBox=\"" + n(topLeft[0]) + " " +
           n(-topLeft[1]) + " " + n(spanU) + " " + n(spanV) + "\">\n";
    svg += "<desc>World units. Inside the group \"world\" (transform scale(1 -1)) the first "
           "axis runs right and the second up; each mark's translate() is its origin.</desc>\n";
    svg += "<rect x=\"" + n(topLeft[0]) + "\" y=\"" + n(-topLeft[1]) + "\" width=\"" + n(spanU) +
           "\" height=\"" + n(spanV) + "\" fill=\"" + Colour(MapStyle::kBackground) + "\"/>\n";
    svg += "<g id=\"world\" transform=\"scale(1 -1)\">\n";
    // The grid.
    {
        // The loops advance by this step, so it has to be above zero for them to end.
        const double step = drawing.gridStep;
        const double u0 = topLeft[0], v1 = topLeft[1], v0 = v1 - spanV, u1 = u0 + spanU;
        std::string minor, major;
        // Starts at the first multiple of the step inside the view: with u0 = -100 and a step of
        // 64, ceil(-1.5625) * 64 is -64.
        for (double u = std::ceil(u0 / step) * step; u <= u1; u += step) {
            // Every eighth line is major, so a step of 64 has them at multiples of 512. fabs is
            // needed because fmod keeps the sign of its first argument, and without it each
            // negative line would pass the test.
            const bool isMajor = std::fmod(std::fabs(u), step * 8) < 1e-9;
            (isMajor ? major : minor) += "M" + n(u) + " " + n(v0) + "V" + n(v1);
        }
        for (double v = std::ceil(v0 / step) * step; v <= v1; v += step) {
            const bool isMajor = std::fmod(std::fabs(v), step * 8) < 1e-9;
            (isMajor ? major : minor) += "M" + n(u0) + " " + n(v) + "H" + n(u1);
        }
        svg += "<g id=\"grid\" fill=\"none\" vector-effect=\"non-scaling-stroke\" "
               "stroke-width=\"" +
               n(unit) + "\">\n";
        svg += "<path stroke=\"" + Colour(MapStyle::kGridMinor) + "\" d=\"" + minor + "\"/>\n";
        svg += "<path stroke=\"" + Colour(MapStyle::kGridMajor) + "\" d=\"" + major + "\"/>\n";
        svg += "</g>\n";
    }
    if (const MapGeometry* geometry = scene.Geometry()) {
        // Class names in the order of BrushKind, as k is both the index here and the value cast to
        // that enum below.
        static const char* const kinds[] = {"world", "trigger", "scripted", "other"};
        for (std::size_t k = 0; k < kBrushKindCount; ++k) {
            svg += std::string("<g class=\"brushes ") + kinds[k] + "\" fill=\"none\" stroke=\"" +
                   Colour(MapStyle::Brush(static_cast<BrushKind>(k))) + "\" stroke-width=\"" +
                   n(unit) + "\">\n";
            for (const std::uint32_t b : drawing.brushes[k]) {
                svg += "<polygon data-entity=\"" + std::to_string(geometry->Brushes()[b].entity) +
                       "\" points=\"";
                bool first = true;
                for (const Point2& p : geometry->Outline(b, transform.projection)) {
                    if (!first)
                        svg += ' ';
                    first = false;
                    svg += n(p.x) + "," + n(p.y);
                }
                svg += "\"/>\n";
            }
            svg += "</g>\n";
        }
        svg += "<g class=\"patches\" fill=\"none\" stroke=\"" +
               Colour(MapStyle::Brush(BrushKind::Other)) + "\" stroke-width=\"" + n(unit) + "\">\n";
        // The axes are picked once for all patches; Side, for example, gives 1 and 2, so y runs
        // right and z up.
        const int u = AxisU(transform.projection), v = AxisV(transform.projection);
        for (const std::uint32_t p : drawing.patches) {
            const MapGeometry::Patch& patch = geometry->Patches()[p];
            const std::span<const Point3> points = geometry->PatchPoints(p);
            std::string d;
            // A patch's width counts its rows and its height the points in a row, so the points
            // are stored height apart from row to row. With width 3 and height 5, row 2 and column
            // 1 is point 11.
            const auto at = [&](std::size_t r, std::size_t c) {
                const Point3& q = points[r * patch.height + c];
                const float xyz[3] = {q.x, q.y, q.z};
                return n(xyz[u]) + " " + n(xyz[v]);
            };
            // One line along each row, then one along each column, all in a single path where "M"
            // begins a new line. A patch of 3 by 3 gives six lines.
            for (std::size_t r = 0; r < patch.width; ++r)
                for (std::size_t c = 0; c < patch.height; ++c)
                    d += (c == 0 ? "M" : "L") + at(r, c);
            for (std::size_t c = 0; c < patch.height; ++c)
                for (std::size_t r = 0; r < patch.width; ++r)
                    d += (r == 0 ? "M" : "L") + at(r, c);
            svg += "<path data-entity=\"" + std::to_string(patch.entity) + "\" d=\"" + d + "\"/>\n";
        }
        svg += "</g>\n";
    }
    // The route under the marks.
    const auto& marks = scene.Marks();
    const auto placeOf = [&](std::size_t entity) -> std::optional<std::array<double, 2>> {
        const int m = scene.MarkOf(entity);
        // An entity without a mark has no place, as with a named one whose brushes are not joined
        // yet.
        if (m < 0)
            return std::nullopt;
        const Mark& mark = marks[static_cast<std::size_t>(m)];
        return std::array<double, 2>{transform.U(mark.x, mark.y, mark.z),
                                     transform.V(mark.x, mark.y, mark.z)};
    };
    // The route's numbers stand with the labels, outside the flip.
    std::string routeNumbers;
    if (overlays.route.character) {
        // Empty when the character has no mark; nothing is drawn then until a step with a place
        // supplies a starting point.
        std::optional<std::array<double, 2>> from = placeOf(*overlays.route.character);
        svg += "<g id=\"route\" fill=\"none\" stroke=\"" + Colour(MapStyle::kRoute) +
               "\" stroke-width=\"" + n(2 * unit) + "\">\n";
        std::string numbers;
        int number = 0;
        for (const RouteStep& step : overlays.route.steps) {
            // Counts steps that cannot be drawn too, so a number always matches the step's
            // position in the route.
            ++number;
            const std::optional<std::array<double, 2>> to =
                step.entity ? placeOf(*step.entity) : std::nullopt;
            // Its number at the middle of its arrow (or beside the broken one).
            if (from) {
                // A step without a place gets a dashed stub 40 pixels right and 20 down from the
                // last known place, and these offsets are the middle of that stub. The 4 pixels
                // added below move the text right and up off the line; up is minus there, as the
                // text is placed with y running down.
                const double mu = to ? ((*from)[0] + (*to)[0]) / 2 : (*from)[0] + 20 * unit;
                const double mv = to ? ((*from)[1] + (*to)[1]) / 2 : (*from)[1] - 10 * unit;
                numbers += "<text x=\"" + n(mu + 4 * unit) + "\" y=\"" + n(-mv - 4 * unit) + "\">" +
                           std::to_string(number) + (to ? "" : " " + Escaped(step.name) + "?") +
                           "</text>\n";
            }
            if (from && to)
                svg += "<path d=\"M" + n((*from)[0]) + " " + n((*from)[1]) + "L" + n((*to)[0]) +
                       " " + n((*to)[1]) + "\"/>\n";
            else if (from)
                svg += "<path stroke=\"" + Colour(MapStyle::kMissing) + "\" stroke-dasharray=\"" +
                       n(4 * unit) + "\" d=\"M" + n((*from)[0]) + " " + n((*from)[1]) + "l" +
                       n(40 * unit) + " " + n(-20 * unit) + "\"/>\n";
            // A step that has no place leaves the start where it was, so the next arrow leaves
            // from the last place found.
            if (to)
                from = to;
        }
        svg += "</g>\n";
        routeNumbers = numbers;
    }
    svg += "<g id=\"marks\">\n";
    // The worst problem of each entity wins, which relies on MarkSeverity running from None to
    // Error. Problems of entities the scene does not have are dropped.
    std::vector<MarkSeverity> severities(scene.EntityCount(), MarkSeverity::None);
    for (const EntityProblem& problem : overlays.problems)
        if (problem.entity < severities.size())
            severities[problem.entity] = std::max(severities[problem.entity], problem.severity);
    for (const std::uint32_t m : drawing.marks) {
        const Mark& mark = marks[m];
        // The radius is in pixels, scaled by MarkSize for the zoom and turned into world units by
        // the last factor.
        const double r = MapStyle::Radius(mark.kind) * MarkSize(transform.scale) * unit;
        const std::uint32_t colour = MapStyle::Mark(mark.kind);
        svg += std::string("<g class=\"mark ") + KindName(mark.kind) +
               (mark.centred ? " centred" : "") + "\" data-entity=\"" +
               std::to_string(mark.entity) + "\" data-classname=\"" + Escaped(mark.classname) +
               "\" transform=\"translate(" + n(transform.U(mark.x, mark.y, mark.z)) + " " +
               n(transform.V(mark.x, mark.y, mark.z)) + ")\">";
        // Kinds that are not filled are drawn as an outline one pixel wide in the same colour.
        const std::string paint = MapStyle::Filled(mark.kind)
                                      ? "fill=\"" + Colour(colour) + "\""
                                      : "fill=\"none\" stroke=\"" + Colour(colour) +
                                            "\" stroke-width=\"" + n(unit) + "\"";
        const std::vector<std::array<double, 2>> shape = MapStyle::Shape(mark.kind);
        if (shape.empty()) {
            svg += "<circle r=\"" + n(r) + "\" " + paint + "/>";
        } else {
            svg += "<polygon " + paint + " points=\"";
            for (std::size_t k = 0; k < shape.size(); ++k)
                svg += (k ? " " : "") + n(shape[k][0] * r) + "," + n(shape[k][1] * r);
            svg += "\"/>";
        }
        // The problem ring stands 3 pixels outside the mark and the lit ring 6, so both can be
        // seen on one entity.
        if (mark.entity < severities.size() && severities[mark.entity] != MarkSeverity::None)
            svg += "<circle r=\"" + n(r + 3 * unit) + "\" fill=\"none\" stroke=\"" +
                   Colour(MapStyle::Problem(severities[mark.entity])) + "\" stroke-width=\"" +
                   n(1.5 * unit) + "\"/>";
        if (overlays.lit && *overlays.lit == mark.entity)
            svg += "<circle r=\"" + n(r + 6 * unit) + "\" fill=\"none\" stroke=\"" +
                   Colour(MapStyle::kLit) + "\" stroke-width=\"" + n(2 * unit) + "\"/>";
        svg += "</g>\n";
    }
    // Closes the marks and then the flipped world group; from here on, y has to be written as -v.
    svg += "</g>\n</g>\n";
    svg += "<g id=\"labels\" fill=\"" + Colour(MapStyle::kLabel) +
           "\" font-family=\"sans-serif\" font-size=\"" + n(textHeight * 0.8 * unit) + "\">\n";
    for (const PlacedLabel& label : drawing.labels) {
        // An SVG text's y is its baseline, so the point taken is 80% of the way down the label's
        // box, in pixels, before it is turned into world units. The font size above is 0.8 of the
        // text height, likewise in world units.
        const std::array<double, 2> at = transform.ToWorld(label.x, label.y + label.height * 0.8);
        svg += "<text x=\"" + n(at[0]) + "\" y=\"" + n(-at[1]) + "\">" +
               Escaped(marks[label.mark].name) + "</text>\n";
    }
    svg += "</g>\n";
    if (!routeNumbers.empty())
        svg += "<g id=\"route-numbers\" fill=\"" + Colour(MapStyle::kRoute) +
               "\" font-family=\"sans-serif\" font-size=\"" + n(textHeight * 0.8 * unit) + "\">\n" +
               routeNumbers + "</g>\n";
    svg += "</svg>\n";
    return svg;
}

} // namespace velmo
