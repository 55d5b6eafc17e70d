/*
 * Turns a posed skeleton into batches of textured quads. draw walks the slots in draw order and
 * collects four vertices for each visible region, and flush sends them when the texture or blend
 * mode changes and once at the end. Slots are not regrouped, so the overlap order holds. The bone
 * matrices are read as they stand, so updateWorldTransform must have run.
 */
#include "engine/skeleton/SkeletonDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace eng {

namespace {

std::uint8_t toByte(float f) {
    return std::uint8_t(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f);
}

BlendMode blendFor(SlotBlend blend) {
    switch (blend) {
        case SlotBlend::Additive:
            return BlendMode::Additive;
        case SlotBlend::Normal:
            return BlendMode::Alpha;
        default:
            break;
    }
    // The flag is static, so the warning appears once per run and not on every draw.
    static bool warned = false;
    if (!warned) {
        warned = true;
        logWarning("Skeleton: multiply and screen slots are drawn with normal blending");
    }
    return BlendMode::Alpha;
}

}  // namespace

void SkeletonDrawer::draw(const Skeleton& skeleton, Renderer& renderer, const Affine& toPixels,
                          Color4F tint) {
    vertices_.clear();
    texture_ = nullptr;
    const Color4F sc = skeleton.color;
    float world[8];
    for (int index : skeleton.drawOrder()) {
        const Slot& slot = skeleton.slots()[std::size_t(index)];
        const Attachment* a = slot.attachment;
        if (!a || !a->isDrawable() || !a->region->page->texture) continue;
        const Bone& bone = skeleton.bones()[std::size_t(slot.data->bone)];
        if (!bone.active) continue;
        const float alpha = sc.a * slot.color.a * a->color.a * tint.a;
        // Skipping here, before the flush test, keeps an invisible slot from splitting a batch.
        if (alpha <= 0) continue;

        Texture* texture = a->region->page->texture.get();
        const BlendMode blend = blendFor(slot.data->blend);
        // This must precede the assignments below, since flush sends the pending vertices with the
        // old texture_ and blend_.
        if (!vertices_.empty() && (texture != texture_ || blend != blend_)) flush(renderer);
        texture_ = texture;
        blend_ = blend;

        const Color4B color(toByte(sc.r * slot.color.r * a->color.r * tint.r),
                            toByte(sc.g * slot.color.g * a->color.g * tint.g),
                            toByte(sc.b * slot.color.b * a->color.b * tint.b), toByte(alpha));
        a->computeWorldVertices(bone.a, bone.b, bone.c, bone.d, bone.worldX, bone.worldY, world);
        // Attachment corners run BL, TL, TR, BR; the renderer takes TL, TR, BR, BL.
        for (int corner : {1, 2, 3, 0}) {
            const Vec2 p = toPixels.apply({world[2 * corner], world[2 * corner + 1]});
            vertices_.push_back({p.x, p.y, color, a->uvs[2 * corner], a->uvs[2 * corner + 1]});
        }
    }
    flush(renderer);
}

void SkeletonDrawer::flush(Renderer& renderer) {
    if (!vertices_.empty())
        renderer.drawQuads(texture_, vertices_.data(), int(vertices_.size() / 4), blend_);
    vertices_.clear();
}

}  // namespace eng
