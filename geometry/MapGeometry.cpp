/*
 * Turns the text of a map into drawable geometry: bounds and flat outlines for brushes, point
 * grids for patches, and the range of both that belongs to each entity. MapGeometry::Read finds
 * the line-leading braces in parallel parts, then walks them in file order, because nesting depth
 * tells entities from shapes. Runs of shapes are then read in parallel, each run into its own
 * Chunk, and the chunks are joined in map order. A brush passes from face lines to planes, through
 * BrushFaces to polygons, and through Hull to one outline per projection. A shape that cannot be
 * used is counted as skipped and the reading goes on.
 */
#include "geometry/MapGeometry.h"

#include "core/ParallelTasks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace velmo {

// The first point sets both corners, so whatever an empty box holds in min and max never mixes
// into the result.
void Box3::add(float x, float y, float z) {
    const float p[3] = {x, y, z};
    if (empty()) {
        for (int a = 0; a < 3; ++a)
            min[a] = max[a] = p[a];
        return;
    }
    for (int a = 0; a < 3; ++a) {
        min[a] = std::min(min[a], p[a]);
        max[a] = std::max(max[a], p[a]);
    }
}

// Two opposite corners are enough to cover the whole added box. An empty box must be left out,
// because its corners are not real points.
void Box3::add(const Box3& box) {
    if (box.empty())
        return;
    add(box.min[0], box.min[1], box.min[2]);
    add(box.max[0], box.max[1], box.max[2]);
}

namespace {

// Size of one brace-search task, 1 MiB. The cut may fall anywhere, even inside a line; FindBraces
// settles which part owns that line.
constexpr std::size_t kPartBytes = std::size_t(1) << 20;
constexpr std::size_t kShapesPerTask = 512;
// A point closer than this to a plane lies on it.
constexpr double kOnPlane = 0.001;
// In cubic map units; BrushFaces drops a solid with less volume than this.
constexpr double kMinVolume = 0.001;
// Rows and points of a patch beyond these are no patch an editor writes.
constexpr std::uint32_t kMaxPatchSide = 1 << 12;

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A brace first on its line: its offset times two, plus one for "{".
using Brace = std::uint64_t;

// The braces of the lines that start in [from, to).
void FindBraces(std::string_view bytes, std::size_t from, std::size_t to,
                std::vector<Brace>& braces) {
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t at = from;
    // A part that begins inside a line leaves that line to the part where it started, so no brace
    // is found twice. If the line runs past `to`, the step below puts `at` beyond `to` and this
    // part gives nothing.
    if (at > 0 && !IsLineEnd(data[at - 1])) {
        while (at < to && !IsLineEnd(data[at]))
            ++at;
        ++at; // past the line end: a line starts there
    }
    // The bounds differ on purpose: a line must start before `to`, but it is read up to `size`, so
    // a brace indented across the cut is still found by the part that owns the line.
    while (at < to) {
        std::size_t first = at;
        while (first < size && IsBlank(data[first]))
            ++first;
        // One brace at most is taken from a line, and one that follows other text is passed over.
        // A "{" at offset 10 is stored as 21, a "}" at offset 12 as 24.
        if (first < size && (data[first] == '{' || data[first] == '}'))
            braces.push_back(Brace(first) * 2 + (data[first] == '{' ? 1 : 0));
        at = first;
        while (at < size && !IsLineEnd(data[at]))
            ++at;
        ++at;
    }
}

// A brush or patch: the bytes between its braces, its entity; `end` is the
// closing brace, or npos when the file cuts the shape off.
struct Shape {
    // Offset of the byte after the opening brace, so begin to end leaves out both braces.
    std::size_t begin;
    std::size_t end;
    // Index into entityOffsets_.
    std::uint32_t entity;
};

// Reads tokens of a shape's text: "(", ")", "{", "}" or a word; `//`
// comments run to the line's end.
class Tokens {
public:
    // Keeps a view and copies nothing: the text must outlive the reader and the tokens it returns.
    explicit Tokens(std::string_view text) : text_(text) {}

    // Returns an empty view at the end of the text, which callers must test for in loops that wait
    // for a ")". "(12 4)" gives "(", "12", "4", ")".
    std::string_view Next() {
        for (;;) {
            // The cast keeps bytes above 127 from turning negative where char is signed, which
            // would make them count as blanks.
            while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) <= ' ')
                ++at_;
            if (at_ + 1 < text_.size() && text_[at_] == '/' && text_[at_ + 1] == '/') {
                while (at_ < text_.size() && !IsLineEnd(text_[at_]))
                    ++at_;
                continue;
            }
            break;
        }
        if (at_ >= text_.size())
            return {};
        const std::size_t start = at_;
        const char c = text_[at_];
        if (c == '(' || c == ')' || c == '{' || c == '}') {
            ++at_;
        } else {
            // A word ends at a blank or a parenthesis but not at a brace or "//", so those may
            // stand inside a texture name.
            while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) > ' ' &&
                   text_[at_] != '(' && text_[at_] != ')')
                ++at_;
        }
        return text_.substr(start, at_ - start);
    }
    // The whole word must be a finite number: "12abc" and "inf" fail. The leading plus is stepped
    // over because from_chars does not accept one. The token is used up even when this returns
    // false.
    bool Number(double& value) {
        const std::string_view word = Next();
        const char* begin = word.data();
        const char* const end = begin + word.size();
        if (begin != end && *begin == '+')
            ++begin;
        const std::from_chars_result read = std::from_chars(begin, end, value);
        return !word.empty() && read.ec == std::errc() && read.ptr == end && std::isfinite(value);
    }
    // Uses up the token whether or not it matches.
    bool Expect(char c) {
        const std::string_view word = Next();
        return word.size() == 1 && word[0] == c;
    }
    // To the end of the current line.
    void SkipLine() {
        while (at_ < text_.size() && !IsLineEnd(text_[at_]))
            ++at_;
    }
    bool AtEnd() {
        const std::size_t at = at_;
        const bool end = Next().empty();
        at_ = at;
        return end;
    }
    std::size_t Place() const { return at_; }
    void SetPlace(std::size_t at) { at_ = at; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

using Vec = std::array<double, 3>;

double Dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec Sub(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// A polygon on the plane, large enough to hold any face within reach.
std::vector<Vec> BaseWinding(const MapGeometry::Plane& plane) {
    // Finds the axis the normal leans to most, so that `up` can start from a different one.
    const Vec n{plane.normal[0], plane.normal[1], plane.normal[2]};
    int major = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(n[a]) > std::fabs(n[major]))
            major = a;
    // The starting axis is never the dominant one, so at most about 0.71 of it lies along the
    // normal. What remains after that share is removed is at least about 0.71 long, and the
    // division by `length` cannot meet zero.
    Vec up = major == 2 ? Vec{1, 0, 0} : Vec{0, 0, 1};
    const double along = Dot(up, n);
    for (int a = 0; a < 3; ++a)
        up[a] -= n[a] * along;
    const double length = std::sqrt(Dot(up, up));
    for (double& u : up)
        u /= length;
    const Vec right = Cross(up, n);
    // With a unit normal, a point on this square's border has some coordinate beyond kWorldReach.
    // If the other planes do not close a face, part of the border survives the clipping, and the
    // reach test in BrushFaces then refuses the brush.
    const double reach = MapGeometry::kWorldReach * 4;
    Vec centre;
    for (int a = 0; a < 3; ++a)
        centre[a] = n[a] * plane.dist;
    std::vector<Vec> winding(4);
    const double signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
            winding[k][a] = centre[a] + (right[a] * signs[k][0] + up[a] * signs[k][1]) * reach;
    return winding;
}

// Keeps the part of `winding` behind the plane (inside the brush).
void Clip(std::vector<Vec>& winding, const MapGeometry::Plane& plane, std::vector<Vec>& spare) {
    const Vec n{plane.normal[0], plane.normal[1], plane.normal[2]};
    // `spare` is the caller's buffer, reused from one clip to the next to save allocations; its
    // old content does not matter.
    spare.clear();
    const std::size_t count = winding.size();
    bool front = false;
    for (std::size_t k = 0; k < count; ++k) {
        const Vec& p = winding[k];
        const Vec& q = winding[(k + 1) % count];
        const double dp = Dot(n, p) - plane.dist;
        const double dq = Dot(n, q) - plane.dist;
        // Points within kOnPlane count as behind, so a face that merely touches the plane stays
        // whole and rounding does not shave it.
        if (dp <= kOnPlane)
            spare.push_back(p);
        else
            front = true;
        // A new point is made only where the edge truly passes from one side to the other. If one
        // end lies on the plane, that end is itself kept as the corner, which avoids two nearly
        // equal points.
        if ((dp > kOnPlane && dq < -kOnPlane) || (dp < -kOnPlane && dq > kOnPlane)) {
            // With dp = 3 and dq = -1, t is 0.75: the cut lies three quarters of the way from p to
            // q. The signs differ here, so the divisor is not zero.
            const double t = dp / (dp - dq);
            spare.push_back(
                {p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, p[2] + (q[2] - p[2]) * t});
        }
    }
    // With no point in front, `spare` is just a copy and the winding stays as it is.
    if (front)
        winding.swap(spare);
    // Fewer than three points enclose no area. BrushFaces takes an empty winding as a plane that
    // adds no face.
    if (winding.size() < 3)
        winding.clear();
}

// The convex hull of the points, counter-clockwise, without collinear points.
std::vector<Point2> Hull(std::vector<std::array<double, 2>>& points) {
    // Sorting by the first and then the second coordinate is what the two passes below rely on,
    // and it brings equal points together for unique. The caller's list is changed by this.
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) {
        std::vector<Point2> few;
        for (const auto& p : points)
            few.push_back({static_cast<float>(p[0]), static_cast<float>(p[1])});
        return few;
    }
    // Twice the signed area of the triangle o, a, b: positive for a left turn, zero on a line,
    // negative for a right turn.
    const auto turn = [](const std::array<double, 2>& o, const std::array<double, 2>& a,
                         const std::array<double, 2>& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    std::vector<std::array<double, 2>> hull(2 * points.size());
    std::size_t k = 0;
    // First pass, left to right, builds the lower side. The last point is dropped as long as it
    // does not make a left turn, which also removes points in the middle of an edge.
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 1e-9)
            --k;
        hull[k++] = points[i];
    }
    // Second pass, right to left, builds the upper side. It starts at the last but one point,
    // since the last is already in, and `lower` stops it from removing points of the first pass.
    // The corners of a unit square come out as (0,0), (1,0), (1,1), (0,1).
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 1e-9)
            --k;
        hull[k++] = points[i];
    }
    // The second pass ends on the starting point again, so that repeat is cut off. Points all on
    // one line leave just two here, which ReadBrush refuses.
    hull.resize(k - 1);
    std::vector<Point2> outline;
    outline.reserve(hull.size());
    for (const auto& p : hull)
        outline.push_back({static_cast<float>(p[0]), static_cast<float>(p[1])});
    return outline;
}

} // namespace

// The normal is (c - a) x (b - a), so the points run clockwise when seen from its tip: a =
// (0,0,0), b = (0,1,0), c = (1,0,0) gives (0,0,1). Clip keeps what lies behind, so normals must
// point out of the brush.
bool MapGeometry::PlaneFromPoints(const double a[3], const double b[3], const double c[3],
                                  Plane& plane) {
    const Vec pa{a[0], a[1], a[2]};
    const Vec n = Cross(Sub(Vec{c[0], c[1], c[2]}, pa), Sub(Vec{b[0], b[1], b[2]}, pa));
    const double length = std::sqrt(Dot(n, n));
    // Points that coincide or lie on one line span no plane, and coordinates large enough to
    // overflow give no finite length.
    if (!std::isfinite(length) || length < 1e-6)
        return false;
    for (int k = 0; k < 3; ++k)
        plane.normal[k] = n[k] / length;
    plane.dist = Dot(pa, Vec{plane.normal[0], plane.normal[1], plane.normal[2]});
    return std::isfinite(plane.dist);
}

// Each plane starts as a huge square that the other planes cut down to the face. Planes that bound
// nothing give no face, so the result cannot be indexed like `planes`. An empty result means the
// planes form no usable solid.
std::vector<std::vector<Point3>> MapGeometry::BrushFaces(const std::vector<Plane>& planes) {
    std::vector<std::vector<Vec>> faces;
    std::vector<Vec> spare;
    double volume = 0;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        std::vector<Vec> winding = BaseWinding(planes[i]);
        for (std::size_t j = 0; j < planes.size() && !winding.empty(); ++j)
            if (j != i)
                Clip(winding, planes[j], spare);
        if (!winding.empty())
            faces.push_back(std::move(winding));
    }
    std::vector<std::vector<Point3>> out;
    // A closed solid has at least four faces, as a tetrahedron does.
    if (faces.size() < 4)
        return out;
    Vec centre{0, 0, 0};
    std::size_t vertices = 0;
    for (const auto& face : faces)
        for (const Vec& v : face) {
            for (int a = 0; a < 3; ++a) {
                // Written as a negated "within reach" so that NaN is refused too.
                if (!(std::fabs(v[a]) <= kWorldReach))
                    return out;
                centre[a] += v[a];
            }
            ++vertices;
        }
    // A corner is counted once for each face that has it. The mean still lies within the convex
    // solid, which is all the volume sum needs.
    for (double& c : centre)
        c /= static_cast<double>(vertices);
    // The volume as pyramids from the centre over each face.
    for (const auto& face : faces)
        for (std::size_t k = 1; k + 1 < face.size(); ++k)
            volume += std::fabs(
                Dot(Sub(face[0], centre), Cross(Sub(face[k], centre), Sub(face[k + 1], centre))));
    // A triple product is six times the volume of its pyramid, hence the division. For a unit cube
    // the sum is 6 and the volume 1.
    if (volume / 6 < kMinVolume)
        return out;
    for (const auto& face : faces) {
        std::vector<Point3> polygon;
        for (const Vec& v : face)
            polygon.push_back(
                {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
        out.push_back(std::move(polygon));
    }
    return out;
}

// What the reading of a run of shapes gives, joined in map order after.
class MapGeometry::Chunk {
public:
    std::vector<Brush> brushes;
    // The outlines of one projection lie end to end, and outlineCounts holds one length for each
    // entry of `brushes`. The three must stay in step, because the join turns the counts into
    // start offsets.
    std::vector<Point2> outlines[kProjectionCount];
    std::vector<std::uint32_t> outlineCounts[kProjectionCount];
    std::vector<Patch> patches; // firstPoint within `points`
    std::vector<Point3> points;
    Skipped skipped;

    // A shape ends either as one new entry in the chunk or as one more in `skipped`.
    void Read(std::string_view bytes, const Shape& shape) {
        if (shape.end == std::string_view::npos) {
            // Cut off: whether a patch or a brush, it is not drawn.
            const std::string_view text = bytes.substr(shape.begin);
            Tokens tokens(text);
            const std::string_view first = tokens.Next();
            (first.starts_with("patchDef") ? skipped.patches : skipped.brushes)++;
            return;
        }
        const std::string_view text = bytes.substr(shape.begin, shape.end - shape.begin);
        Tokens tokens(text);
        const std::size_t start = tokens.Place();
        const std::string_view first = tokens.Next();
        if (first == "patchDef2" || first == "patchDef3") {
            if (!ReadPatch(tokens, shape.entity))
                ++skipped.patches;
            return;
        }
        tokens.SetPlace(start);
        ReadBrush(text, shape.entity);
    }

private:
    // Face lines: each line that starts with "(" (but for blanks) gives a
    // plane from its first three points.
    void ReadBrush(std::string_view text, std::uint32_t entity) {
        std::vector<Plane> planes;
        std::size_t at = 0;
        bool tooMany = false;
        while (at < text.size()) {
            std::size_t first = at;
            while (first < text.size() && IsBlank(text[first]))
                ++first;
            std::size_t end = first;
            while (end < text.size() && !IsLineEnd(text[end]))
                ++end;
            if (first < text.size() && text[first] == '(') {
                // A brush with more planes is given up as a whole, since leaving some out would
                // make it larger than it is. The limit also bounds the work of BrushFaces, which
                // clips every plane against all the others.
                if (planes.size() >= kMaxPlanes) {
                    tooMany = true;
                    break;
                }
                // The reader sees this one line, so a broken face line cannot take tokens from the
                // next.
                Tokens line(text.substr(first, end - first));
                double p[3][3];
                bool read = true;
                for (int k = 0; k < 3 && read; ++k)
                    read = line.Expect('(') && line.Number(p[k][0]) && line.Number(p[k][1]) &&
                           line.Number(p[k][2]) && line.Expect(')');
                Plane plane;
                // PlaneFromPoints runs only when all nine numbers were read. A bad plane is
                // counted and the brush carries on without it; if that leaves the solid open,
                // BrushFaces refuses it.
                if (!read || !PlaneFromPoints(p[0], p[1], p[2], plane))
                    ++skipped.planes;
                else if (!Repeats(planes, plane))
                    planes.push_back(plane);
            }
            at = end + 1;
        }
        if (tooMany || planes.size() < 4) {
            ++skipped.brushes;
            return;
        }
        const std::vector<std::vector<Point3>> faces = BrushFaces(planes);
        if (faces.empty()) {
            ++skipped.brushes;
            return;
        }
        Brush brush;
        brush.entity = entity;
        std::vector<std::array<double, 2>> projected;
        // Lengths to return to if a later projection fails after earlier ones have stored their
        // outlines.
        const std::size_t before[kProjectionCount] = {outlines[0].size(), outlines[1].size(),
                                                      outlines[2].size()};
        for (std::size_t p = 0; p < kProjectionCount; ++p) {
            const Projection projection = static_cast<Projection>(p);
            const int u = AxisU(projection), v = AxisV(projection);
            projected.clear();
            for (const auto& face : faces)
                for (const Point3& vertex : face) {
                    const float xyz[3] = {vertex.x, vertex.y, vertex.z};
                    projected.push_back({xyz[u], xyz[v]});
                    // The corners are the same in each projection, so one pass is enough for the
                    // bounds.
                    if (p == 0)
                        brush.bounds.add(vertex.x, vertex.y, vertex.z);
                }
            const std::vector<Point2> hull = Hull(projected);
            if (hull.size() < 3) {
                // A sliver that some view sees as a line: not drawn.
                for (std::size_t q = 0; q < p; ++q) {
                    // If the third projection fails, the first two have already stored an outline
                    // and a count for this brush. Both are taken back, or the following brushes
                    // would get the wrong outlines.
                    outlines[q].resize(before[q]);
                    outlineCounts[q].pop_back();
                }
                ++skipped.brushes;
                return;
            }
            outlines[p].insert(outlines[p].end(), hull.begin(), hull.end());
            outlineCounts[p].push_back(static_cast<std::uint32_t>(hull.size()));
        }
        // Added last, once every projection has its outline.
        brushes.push_back(brush);
    }

    // A plane that the brush has already (the same normal and distance).
    static bool Repeats(const std::vector<Plane>& planes, const Plane& plane) {
        // Equal planes do not clip each other, so a repeat would give the same face twice and
        // count towards the four that a brush needs.
        for (const Plane& p : planes)
            if (std::fabs(p.dist - plane.dist) < kOnPlane &&
                std::fabs(p.normal[0] - plane.normal[0]) < 1e-6 &&
                std::fabs(p.normal[1] - plane.normal[1]) < 1e-6 &&
                std::fabs(p.normal[2] - plane.normal[2]) < 1e-6)
                return true;
        return false;
    }

    // patchDef2 { TEXTURE ( W H ... ) ( ( ( x y z u v ) ... ) ... ) }: W rows of
    // H points.
    bool ReadPatch(Tokens& tokens, std::uint32_t entity) {
        if (!tokens.Expect('{'))
            return false;
        // The texture name must be there but is not kept.
        const std::string_view texture = tokens.Next();
        if (texture.empty() || texture == "(")
            return false;
        if (!tokens.Expect('('))
            return false;
        double size[2];
        if (!tokens.Number(size[0]) || !tokens.Number(size[1]))
            return false;
        // Passes over the remaining numbers of the header. The empty token marks the end of the
        // text; without that test a missing ")" would loop for ever.
        for (std::string_view word = tokens.Next(); word != ")"; word = tokens.Next())
            if (word.empty() || word == "(")
                return false;
        // The sizes were read as double, so a value such as 3.5 is refused here before the
        // conversion to integers.
        if (!(size[0] >= 1 && size[0] <= kMaxPatchSide && size[1] >= 1 &&
              size[1] <= kMaxPatchSide) ||
            size[0] != std::floor(size[0]) || size[1] != std::floor(size[1]))
            return false;
        Patch patch;
        patch.entity = entity;
        patch.width = static_cast<std::uint32_t>(size[0]);
        patch.height = static_cast<std::uint32_t>(size[1]);
        // Counted within this chunk; the join in MapGeometry::Read adds the chunk's base.
        patch.firstPoint = static_cast<std::uint32_t>(points.size());
        const std::size_t mark = points.size();
        // From here on points may have been stored, so a failure must take them back, or they
        // would stay in the list without a patch.
        const auto fail = [&] {
            points.resize(mark);
            return false;
        };
        if (!tokens.Expect('('))
            return fail();
        std::uint32_t rows = 0;
        for (std::string_view word = tokens.Next(); word != ")"; word = tokens.Next()) {
            // Fails at the first row too many: with a width of 3, the fourth "(" ends the reading.
            // Too few rows are caught after the loop.
            if (word != "(" || ++rows > patch.width)
                return fail();
            std::uint32_t columns = 0;
            for (std::string_view point = tokens.Next(); point != ")"; point = tokens.Next()) {
                if (point != "(" || ++columns > patch.height)
                    return fail();
                double xyz[3];
                if (!tokens.Number(xyz[0]) || !tokens.Number(xyz[1]) || !tokens.Number(xyz[2]))
                    return fail();
                for (const double c : xyz)
                    if (!(std::fabs(c) <= kWorldReach))
                        return fail();
                // The numbers after x, y and z are passed over unread.
                for (std::string_view rest = tokens.Next(); rest != ")"; rest = tokens.Next())
                    if (rest.empty() || rest == "(")
                        return fail();
                const Point3 p{static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                               static_cast<float>(xyz[2])};
                // Rows are stored one after another, so point c of row r is at firstPoint + r *
                // height + c.
                points.push_back(p);
                patch.bounds.add(p.x, p.y, p.z);
            }
            if (columns != patch.height)
                return fail();
        }
        if (rows != patch.width)
            return fail();
        patches.push_back(patch);
        return true;
    }
};

MapGeometry MapGeometry::Read(std::string_view bytes, int threads) {
    MapGeometry geometry;
    // The braces first on their lines, in parts at the same time.
    const std::size_t partCount =
        std::max<std::size_t>(1, (bytes.size() + kPartBytes - 1) / kPartBytes);
    // Each task fills its own list, so no lock is needed. 2.5 MiB of text make three parts, and an
    // empty text still makes one.
    std::vector<std::vector<Brace>> braces(partCount);
    RunTasks(partCount, threads, [&](std::size_t k) {
        const std::size_t from = std::min(bytes.size(), k * kPartBytes);
        FindBraces(bytes, from, std::min(bytes.size(), from + kPartBytes), braces[k]);
    });
    // Their depths give the entities and the shapes inside them.
    std::vector<Shape> shapes;
    // 0 is outside, 1 inside an entity, 2 inside a shape. The depth carries over from part to
    // part, so this walk must run in file order and cannot be split up.
    std::size_t depth = 0;
    for (const std::vector<Brace>& part : braces)
        for (const Brace brace : part) {
            const std::size_t at = static_cast<std::size_t>(brace / 2);
            if (brace & 1) {
                // Deeper braces, such as the one after patchDef2, just change the depth. A shape
                // starts with no end and keeps npos if its closing brace never comes.
                if (depth == 0)
                    geometry.entityOffsets_.push_back(at);
                else if (depth == 1)
                    shapes.push_back(
                        {at + 1, std::string_view::npos,
                         static_cast<std::uint32_t>(geometry.entityOffsets_.size() - 1)});
                ++depth;
            } else if (depth > 0) {
                // Coming back to depth 1 closes the shape opened last. A "}" outside any entity is
                // ignored, so the unsigned depth cannot wrap round.
                --depth;
                if (depth == 1 && !shapes.empty() && shapes.back().end == std::string_view::npos)
                    shapes.back().end = at;
            }
        }
    // The brace lists have done their work, and their memory is released before the shapes are
    // read.
    braces.clear();
    braces.shrink_to_fit();
    // The shapes, a run of them at a time.
    std::vector<Chunk> chunks((shapes.size() + kShapesPerTask - 1) / kShapesPerTask);
    RunTasks(chunks.size(), threads, [&](std::size_t k) {
        // 1000 shapes make two chunks: shapes 0 to 511 and 512 to 999.
        const std::size_t end = std::min(shapes.size(), (k + 1) * kShapesPerTask);
        for (std::size_t s = k * kShapesPerTask; s < end; ++s)
            chunks[k].Read(bytes, shapes[s]);
    });
    // Joined in map order.
    std::size_t brushCount = 0, patchCount = 0, pointCount = 0;
    // Totals come first, so that the joined lists are allocated once at their final size.
    std::size_t outlineCount[kProjectionCount] = {};
    for (const Chunk& chunk : chunks) {
        brushCount += chunk.brushes.size();
        patchCount += chunk.patches.size();
        pointCount += chunk.points.size();
        for (std::size_t p = 0; p < kProjectionCount; ++p)
            outlineCount[p] += chunk.outlines[p].size();
    }
    geometry.brushes_.reserve(brushCount);
    geometry.patches_.reserve(patchCount);
    geometry.patchPoints_.reserve(pointCount);
    for (std::size_t p = 0; p < kProjectionCount; ++p) {
        geometry.outlines_[p].reserve(outlineCount[p]);
        geometry.outlineStarts_[p].reserve(brushCount + 1);
        // The leading zero gives one start more than there are brushes, so brush b spans starts[b]
        // to starts[b + 1]. Counts of 4, 6 and 4 become 0, 4, 10, 14.
        geometry.outlineStarts_[p].push_back(0);
    }
    for (Chunk& chunk : chunks) {
        geometry.brushes_.insert(geometry.brushes_.end(), chunk.brushes.begin(),
                                 chunk.brushes.end());
        for (std::size_t p = 0; p < kProjectionCount; ++p) {
            geometry.outlines_[p].insert(geometry.outlines_[p].end(), chunk.outlines[p].begin(),
                                         chunk.outlines[p].end());
            for (const std::uint32_t count : chunk.outlineCounts[p])
                geometry.outlineStarts_[p].push_back(geometry.outlineStarts_[p].back() + count);
        }
        // Must be taken before this chunk's points are appended, as it is the place where they
        // will begin.
        const auto base = static_cast<std::uint32_t>(geometry.patchPoints_.size());
        for (Patch patch : chunk.patches) {
            patch.firstPoint += base;
            geometry.patches_.push_back(patch);
        }
        geometry.patchPoints_.insert(geometry.patchPoints_.end(), chunk.points.begin(),
                                     chunk.points.end());
        geometry.skipped_.brushes += chunk.skipped.brushes;
        geometry.skipped_.patches += chunk.skipped.patches;
        geometry.skipped_.planes += chunk.skipped.planes;
        // Frees the chunk once it is copied, so the chunks and the joined lists are not all held
        // in full together.
        chunk = Chunk();
    }
    // Each entity's range of brushes and of patches.
    const std::size_t entities = geometry.entityOffsets_.size();
    // Counts go one slot to the right and are then summed up into starts: entities with 2, 0 and 1
    // brushes give 0, 2, 0, 1 and then 0, 2, 2, 3. This works because the join kept the shapes in
    // map order, so the brushes of one entity lie side by side.
    geometry.brushStarts_.assign(entities + 1, 0);
    geometry.patchStarts_.assign(entities + 1, 0);
    for (const Brush& brush : geometry.brushes_) {
        ++geometry.brushStarts_[brush.entity + 1];
        geometry.bounds_.add(brush.bounds);
    }
    for (const Patch& patch : geometry.patches_) {
        ++geometry.patchStarts_[patch.entity + 1];
        geometry.bounds_.add(patch.bounds);
    }
    for (std::size_t e = 0; e < entities; ++e) {
        geometry.brushStarts_[e + 1] += geometry.brushStarts_[e];
        geometry.patchStarts_[e + 1] += geometry.patchStarts_[e];
    }
    return geometry;
}

// `brush` must be a valid index, as nothing checks it. The span points into this object and lasts
// no longer than its lists do.
std::span<const Point2> MapGeometry::Outline(std::size_t brush, Projection projection) const {
    const auto p = static_cast<std::size_t>(projection);
    const std::vector<std::uint32_t>& starts = outlineStarts_[p];
    return std::span<const Point2>(outlines_[p])
        .subspan(starts[brush], starts[brush + 1] - starts[brush]);
}

std::span<const Point3> MapGeometry::PatchPoints(std::size_t patch) const {
    const Patch& p = patches_[patch];
    // One factor is widened first, so the product is computed in std::size_t and not in 32 bits.
    return std::span<const Point3>(patchPoints_)
        .subspan(p.firstPoint, std::size_t(p.width) * p.height);
}

// Counts capacity and not size, since that is what the lists really hold; the object itself is not
// included.
std::size_t MapGeometry::MemoryBytes() const {
    std::size_t bytes = entityOffsets_.capacity() * sizeof(std::size_t) +
                        brushes_.capacity() * sizeof(Brush) + patches_.capacity() * sizeof(Patch) +
                        patchPoints_.capacity() * sizeof(Point3) +
                        (brushStarts_.capacity() + patchStarts_.capacity()) * sizeof(std::uint32_t);
    for (std::size_t p = 0; p < kProjectionCount; ++p)
        bytes += outlines_[p].capacity() * sizeof(Point2) +
                 outlineStarts_[p].capacity() * sizeof(std::uint32_t);
    return bytes;
}

} // namespace velmo
