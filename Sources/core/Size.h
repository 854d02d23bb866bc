/*
 * Holds a width and a height, zero by default, compared exactly.
 */
#pragma once

struct Size
{
    double width = 0.0;
    double height = 0.0;

    friend bool operator==(const Size&, const Size&) = default;
};
