// World transforms made again after every kind of change above an object, and kept while nothing changes.
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"

namespace {

// Checks that an object's world transform follows changes made to the objects above it, and that
// it is not made again when nothing has changed. Chain builds a fresh world holding root, mid and
// leaf in a line, with a separate object to move mid under. The table tests read the leaf first so
// that a kept value exists, apply one change, and then compare the leaf's position both as
// reported and as taken from its matrix. The transform version shows whether the kept value was
// replaced.
struct Chain {
    engine::HeadlessBackend hb;
    // The members from here on are built from the ones above them: the scene from the world, mid
    // from root and leaf from mid. Reordering them would use objects that do not exist yet.
    engine::World& world = hb.world();
    engine::Scene& scene = world.create_scene("S");
    // root at the origin; mid 1 along x under it; leaf 1 along z under mid: the leaf is at (1, 0, 1).
    engine::SceneObject* root = scene.create_object("root");
    engine::SceneObject* mid = world.create_object("mid", root);
    engine::SceneObject* leaf = world.create_object("leaf", mid);
    engine::SceneObject* other = scene.create_object("other");

    Chain() {
        mid->set_local_position({1, 0, 0});
        leaf->set_local_position({0, 0, 1});
        other->set_local_position({0, 10, 0});
    }
    // glm stores matrices by column, and column 3 holds the translation.
    glm::vec3 leaf_from_its_matrix() const { return glm::vec3(leaf->world_matrix()[3]); }
};

void expect_near(const glm::vec3& got, const glm::vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// Turns +z into +x. With mid at (1, 0, 0), the leaf's offset (0, 0, 1) becomes (1, 0, 0), which
// puts the leaf at (2, 0, 0).
const glm::quat k_quarter_about_y = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));

TEST(Transform, EveryChangeAboveTheLeafIsSeenInItsWorldTransform) {
    struct Case {
        const char* name;
        std::function<void(Chain&)> change;
        glm::vec3 leaf_at;
    } cases[] = {
        {"parent's local position", [](Chain& f) { f.mid->set_local_position({2, 0, 0}); }, {2, 0, 1}},
        {"parent's local rotation", [](Chain& f) { f.mid->set_local_rotation(k_quarter_about_y); }, {2, 0, 0}},
        {"parent's local scale", [](Chain& f) { f.mid->set_local_scale(glm::vec3(3)); }, {1, 0, 3}},
        {"parent's world position", [](Chain& f) { f.mid->set_world_position({5, 0, 0}); }, {5, 0, 1}},
        {"parent's world rotation", [](Chain& f) { f.mid->set_world_rotation(k_quarter_about_y); }, {2, 0, 0}},
        {"parent rotated about its axis", [](Chain& f) { f.mid->rotate_local({0, 1, 0}, 90.0f); }, {2, 0, 0}},
        {"grandparent moved", [](Chain& f) { f.root->set_local_position({0, 5, 0}); }, {1, 5, 1}},
        {"parent moved under another, local kept",
         [](Chain& f) { f.mid->set_parent(f.other, false); }, {1, 10, 1}},
        {"parent moved under another, world kept",
         [](Chain& f) {
             // Keeping mid at world (1, 0, 0) under a parent at y = 10 gives it a local y of -10.
             // Raising that parent to 20 then puts mid at y = 10, and the leaf with it.
             f.mid->set_parent(f.other, true);
             f.other->set_local_position({0, 20, 0});
         },
         {1, 10, 1}},
        {"parent changed twice, only the parent read between",
         [](Chain& f) {
             // The read in between brings mid up to date but not the leaf, so the second change
             // must still reach a leaf that is already out of date: x = 3, z = 1.
             f.mid->set_local_position({2, 0, 0});
             (void)f.mid->world_matrix();
             f.mid->set_local_position({3, 0, 0});
         },
         {3, 0, 1}},
        {"parent moved, then rotated",
         [](Chain& f) {
             // The rotation turns the leaf's offset about mid and not mid's own position, so the
             // result is 2 + 1 along x.
             f.mid->set_local_position({2, 0, 0});
             f.mid->set_local_rotation(k_quarter_about_y);
         },
         {3, 0, 0}},
        {"parent rotated and read, then the grandparent moved",
         [](Chain& f) {
             // The leaf has to pick up two changes from different levels: the turn that mid has
             // already taken in, giving (2, 0, 0), and the root's rise of 5.
             f.mid->set_local_rotation(k_quarter_about_y);
             (void)f.mid->world_matrix();
             f.root->set_local_position({0, 5, 0});
         },
         {2, 5, 0}},
        {"leaf itself", [](Chain& f) { f.leaf->set_local_position({0, 1, 1}); }, {1, 1, 1}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chain f;
        // Besides checking the starting place, this makes the leaf's world matrix before the
        // change; without it there would be no kept value to go stale.
        expect_near(f.leaf_from_its_matrix(), {1, 0, 1});
        const auto version = f.leaf->transform_version();
        c.change(f);
        expect_near(f.leaf->world_position(), c.leaf_at);
        expect_near(f.leaf_from_its_matrix(), c.leaf_at);
        // Kept with the transform, the world position still rounds as the parent's 4 x 4 product does.
        EXPECT_EQ(f.leaf->world_position(),
                  glm::vec3(f.leaf->parent()->world_matrix() * glm::vec4(f.leaf->local_position(), 1.0f)));
        EXPECT_NE(f.leaf->transform_version(), version) << "a value kept from the old transform must be made again";
    }
}

// A world position is set through the inverse of the parent's rotation and scale, kept until they change: set
// after each kind of change above it (the inverse already made once before), the leaf lands where it was asked.
TEST(Transform, AWorldPositionSetAfterEveryChangeAboveLandsWhereItWasAsked) {
    struct Case {
        const char* name;
        std::function<void(Chain&)> change;
    } cases[] = {
        {"nothing", [](Chain&) {}},
        {"parent moved", [](Chain& f) { f.mid->set_local_position({2, 3, 0}); }},
        {"parent rotated", [](Chain& f) { f.mid->set_local_rotation(k_quarter_about_y); }},
        {"parent scaled", [](Chain& f) { f.mid->set_local_scale({2, 4, 0.5f}); }},
        {"grandparent rotated", [](Chain& f) { f.root->set_local_rotation(k_quarter_about_y); }},
        {"parent rotated, then moved", [](Chain& f) {
             // Setting the leaf in between makes the inverse again for the new rotation. The move
             // after it alters neither rotation nor scale, so the kept inverse must work together
             // with the new position.
             f.mid->set_local_rotation(k_quarter_about_y);
             f.leaf->set_world_position({0, 0, 0});
             f.mid->set_local_position({0, 1, 0});
         }},
        {"parent moved under another", [](Chain& f) {
             // The scale reaches mid only through its new parent, so changing parents must also
             // renew the inverse that the leaf uses.
             f.other->set_local_scale(glm::vec3(3));
             f.mid->set_parent(f.other, false);
         }},
    };
    const glm::vec3 target{4, -2, 6};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chain f;
        // Tilts mid so that the first inverse is not simply the identity, which could hide an
        // inverse that was never renewed.
        f.mid->set_local_rotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)));
        f.leaf->set_world_position({1, 1, 1});  // the parent's inverse is made here
        expect_near(f.leaf->world_position(), {1, 1, 1});
        c.change(f);
        f.leaf->set_world_position(target);
        expect_near(f.leaf->world_position(), target);
        expect_near(f.leaf_from_its_matrix(), target);
        // Exact equality, unlike the checks with a tolerance above: the reported position must
        // round just as the matrix product does.
        EXPECT_EQ(f.leaf->world_position(),
                  glm::vec3(f.leaf->parent()->world_matrix() * glm::vec4(f.leaf->local_position(), 1.0f)));
    }
}

TEST(Transform, AWorldTransformIsKeptWhileNothingChangesIncludingAValueSetToWhatItWas) {
    Chain f;
    auto* leaf = f.leaf;
    auto* mid = f.mid;
    // The comma operator reads the matrix first, so the version recorded belongs to a transform
    // that is already up to date.
    const auto version = (leaf->world_matrix(), leaf->transform_version());
    (void)leaf->world_matrix();
    (void)leaf->world_rotation();
    // This and the next two calls write values that are already in place: mid is at (1, 0, 0), and
    // a scale of 1 is the default.
    mid->set_local_position({1, 0, 0});
    mid->set_world_position(mid->world_position());
    leaf->set_local_scale(glm::vec3(1));
    (void)leaf->world_matrix();
    EXPECT_EQ(leaf->transform_version(), version);
}

TEST(Transform, ACopiedTreeStartsFromTheOriginalsLocalValues) {
    Chain f;
    f.mid->set_local_scale(glm::vec3(2));
    engine::SceneObject* copy = f.world.instantiate(*f.root, {0, 0, 7}, glm::quat(1, 0, 0, 0));
    // The path is taken from the copy, so it starts at the child and leaves out the copy's own
    // name.
    engine::SceneObject* copied_leaf = copy->find_path("mid/leaf");
    ASSERT_NE(copied_leaf, nullptr);
    // The copy stands at z = 7 and mid's scale doubles the leaf's offset of 1, giving 7 + 2 = 9; x
    // is mid's own 1.
    expect_near(glm::vec3(copied_leaf->world_matrix()[3]), {1, 0, 9});
    expect_near(copied_leaf->world_scale(), glm::vec3(2));
}

}  // namespace
