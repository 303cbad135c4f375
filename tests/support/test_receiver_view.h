#pragma once

#include "receiver_answer.h"

// The same observer and box as the receiver reader sees them.
inline ReceiverView TestReceiverView()
{
    ReceiverView view;
    view.observerLat = 46.0;
    view.observerLon = 11.0;
    view.observerHeight = 650;
    view.scatterLat = 46.7291666666667;
    view.scatterLon = 11.625;
    view.radius = 0.7;
    return view;
}
