/*
 * Creates a world, steps one frame and checks an object's name.
 */
#include <gtest/gtest.h>
#include "engine/core/world.hpp"
TEST(Smoke, Builds) { engine::World w; auto& o = w.CreateObject("a"); w.Frame(0.1f); EXPECT_EQ(o.name(), "a"); }
