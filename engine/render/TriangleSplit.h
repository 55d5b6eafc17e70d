// SDL's software triangle fill (2.26 and earlier) multiplies a vertex's whole texel
// coordinate by the triangle's doubled area in half pixels in a 32-bit int; above 2^31 the
// product wraps and the fill reads rows far outside the texture: a big picture drawn
// stretched and slightly turned (a weather sheet on a wide window) shows other pictures'
// memory, sheared by the texture's row pitch, or crashes. Such triangles are cut into
// quarters at their edge midpoints until every product fits (the pieces cover the same
// pixels and map the same texels). Depends on render/Renderer (Vertex). Any thread.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

// Whether SDL's fill of the textured triangle could overflow (with a safety margin).
bool overflowsTriangleFill(const Vertex& a, const Vertex& b, const Vertex& c, int texWidth,
                           int texHeight);

// Appends the triangle, cut as needed, as a plain triangle list (three vertices each).
void appendSplitTriangle(const Vertex& a, const Vertex& b, const Vertex& c, int texWidth,
                         int texHeight, std::vector<Vertex>& out);

}  // namespace eng
