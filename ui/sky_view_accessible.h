#pragma once

// Makes every SkyView a list for screen readers, one item per aircraft that
// reads like its track-list line. Safe to call more than once.
void InstallSkyViewAccessibility();
