// How far each cell of the iris can reach: the part of the picture where its cone can
// still win the depth test against its neighbours, bounded from the sites' layout alone.
#pragma once

// A box in the 2D view (x and y from -1 to 1 across the viewport).
struct ReachBox {
    double x0, y0, x1, y1;
};

// For cones of rim radius rim (model units) over sites points (x, y, z triples, count of
// them), seen through the model transform turn (radians) then scale, then a stretch of
// aspect in y: for each site the box outside which its cone loses to a neighbour's at
// every pixel, with room for the cones' 16-sided rims and the depth buffer's steps.
void irisReach(const float* points, int count, double rim, double turn, double scale, double aspect, ReachBox* boxes);
