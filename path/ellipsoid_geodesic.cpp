/*
 * Solves geodesics on the ellipsoid in both directions with Vincenty's series on the auxiliary
 * sphere. GeodesicInverse turns both latitudes into reduced latitudes and iterates on the
 * auxiliary longitude lambda until one step moves it less than kSettled. From the settled values
 * it gets the distance and both azimuths. GeodesicRay does the per-geodesic work once in its
 * constructor, and At then only iterates on the arc length sigma for each distance. SeriesOf,
 * DeltaSigma and C serve both directions, so the two use the same series.
 */
#include "ellipsoid_geodesic.h"

#include <cmath>
#include <numbers>

namespace {

using namespace geodesic;

constexpr double kDeg = std::numbers::pi / 180.0;
// Radians on the auxiliary sphere: about 6e-6 mm on the ground.
constexpr double kSettled = 1e-12;
// Bounds both iterations. The inverse gives nothing when it runs out of steps, while At keeps the
// last sigma it reached.
constexpr int kMostSteps = 200;

double Sq(double x) { return x * x; }

// Vincenty's A and B for u^2 = cos^2(alpha) (a^2 - b^2) / b^2.
void SeriesOf(double cos2Alpha, double& bigA, double& bigB)
{
    // Along the equator cos2Alpha is 0, so u2 is 0, giving A = 1 and B = 0.
    const double u2 = cos2Alpha * (kA * kA - kB * kB) / (kB * kB);
    bigA = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
    bigB = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
}

double DeltaSigma(double bigB, double sinSigma, double cosSigma, double cos2SigmaM)
{
    const double c2 = Sq(cos2SigmaM);
    return bigB * sinSigma *
           (cos2SigmaM + bigB / 4 *
                             (cosSigma * (-1 + 2 * c2) -
                              bigB / 6 * cos2SigmaM * (-3 + 4 * Sq(sinSigma)) * (-3 + 4 * c2)));
}

// The longitude correction term. It is 0 when cos2Alpha is 0, and grows with the flattening kF.
double C(double cos2Alpha) { return kF / 16 * cos2Alpha * (4 + kF * (4 - 3 * cos2Alpha)); }

// Reduced latitude's sine and cosine; atan2 keeps the poles finite.
void Reduced(double latDeg, double& sinU, double& cosU)
{
    // Computes atan((1 - f) tan(lat)) as an atan2 of the scaled sine over the cosine, so 90
    // degrees needs no tangent.
    const double u = std::atan2((1 - kF) * std::sin(latDeg * kDeg), std::cos(latDeg * kDeg));
    sinU = std::sin(u);
    cosU = std::cos(u);
}

double Degrees(double radians) { return radians / kDeg; }

} // namespace

std::optional<GeodesicInverseResult> GeodesicInverse(double lat1, double lon1, double lat2, double lon2)
{
    double sinU1, cosU1, sinU2, cosU2;
    Reduced(lat1, sinU1, cosU1);
    Reduced(lat2, sinU2, cosU2);
    // std::remainder wraps the difference into -180..180, so the short way across the antimeridian
    // is taken: lon1 170 and lon2 -170 give -340, which becomes 20 degrees.
    const double bigL = std::remainder(lon2 - lon1, 360.0) * kDeg;

    double lambda = bigL;
    double sinSigma = 0, cosSigma = 1, sigma = 0, sinAlpha = 0, cos2Alpha = 1, cos2SigmaM = 0;
    double sinLambda = 0, cosLambda = 1;
    bool settled = false;
    for (int step = 0; step < kMostSteps; ++step) {
        sinLambda = std::sin(lambda);
        cosLambda = std::cos(lambda);
        sinSigma = std::hypot(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda);
        // Returns before the divisions by sinSigma below; the header gives this case as coincident
        // points with distance and azimuths 0.
        if (sinSigma == 0)
            return GeodesicInverseResult{0, 0, 0};
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cos2Alpha = 1 - Sq(sinAlpha);
        // Along the equator cos^2(alpha) is 0 and the term has no part.
        cos2SigmaM = cos2Alpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cos2Alpha : 0;
        const double c = C(cos2Alpha);
        const double next =
            bigL + (1 - c) * kF * sinAlpha *
                       (sigma + c * sinSigma * (cos2SigmaM + c * cosSigma * (-1 + 2 * Sq(cos2SigmaM))));
        const double change = std::fabs(next - lambda);
        lambda = next;
        // Past pi the auxiliary longitude has run off: the points are antipodal.
        if (!std::isfinite(lambda) || std::fabs(lambda) > std::numbers::pi)
            return std::nullopt;
        if (change < kSettled) {
            settled = true;
            break;
        }
    }
    // The loop ran kMostSteps without settling and without lambda leaving -pi..pi.
    if (!settled)
        return std::nullopt;
    // The loop's sine and cosine belong to the lambda before the last update, so the azimuths need
    // them recomputed.
    sinLambda = std::sin(lambda);
    cosLambda = std::cos(lambda);

    double bigA, bigB;
    SeriesOf(cos2Alpha, bigA, bigB);
    const double distance = kB * bigA * (sigma - DeltaSigma(bigB, sinSigma, cosSigma, cos2SigmaM));
    // Uses the same two terms as sinSigma's hypot above; after Degrees both azimuths lie in
    // -180..180.
    const double az1 = std::atan2(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda);
    const double az2 = std::atan2(cosU1 * sinLambda, -sinU1 * cosU2 + cosU1 * sinU2 * cosLambda);
    return GeodesicInverseResult{distance, Degrees(az1), Degrees(az2)};
}

GeodesicRay::GeodesicRay(double lat, double lon, double azimuth) : lon_(lon)
{
    Reduced(lat, sinU1_, cosU1_);
    sinAz_ = std::sin(azimuth * kDeg);
    cosAz_ = std::cos(azimuth * kDeg);
    // sigma1 is the arc from the equator crossing to the start, taken as atan2(tan U1, cos
    // azimuth).
    sigma1_ = std::atan2(sinU1_ / cosU1_, cosAz_);
    sinAlpha_ = cosU1_ * sinAz_;
    cos2Alpha_ = 1 - Sq(sinAlpha_);
    SeriesOf(cos2Alpha_, bigA_, bigB_);
    c_ = C(cos2Alpha_);
}

GeodesicPoint GeodesicRay::At(double distance) const
{
    // The first guess is the plain arc s / (b A). Each step adds DeltaSigma from the previous
    // sigma, and a negative distance gives a negative sigma.
    const double first = distance / (kB * bigA_);
    double sigma = first;
    double sinSigma = std::sin(sigma), cosSigma = std::cos(sigma), cos2SigmaM = std::cos(2 * sigma1_ + sigma);
    // Has no failure path: if the step cap is hit, the sigma of the last step is used.
    for (int step = 0; step < kMostSteps; ++step) {
        const double next = first + DeltaSigma(bigB_, sinSigma, cosSigma, cos2SigmaM);
        const double change = std::fabs(next - sigma);
        sigma = next;
        sinSigma = std::sin(sigma);
        cosSigma = std::cos(sigma);
        cos2SigmaM = std::cos(2 * sigma1_ + sigma);
        if (change < kSettled)
            break;
    }
    const double tmp = sinU1_ * sinSigma - cosU1_ * cosSigma * cosAz_;
    const double lat = std::atan2(sinU1_ * cosSigma + cosU1_ * sinSigma * cosAz_,
                                  (1 - kF) * std::hypot(sinAlpha_, tmp));
    const double lambda = std::atan2(sinSigma * sinAz_, cosU1_ * cosSigma - sinU1_ * sinSigma * cosAz_);
    // Removes from the auxiliary-sphere longitude the same correction that the inverse adds at its
    // lambda update.
    const double bigL =
        lambda - (1 - c_) * kF * sinAlpha_ *
                     (sigma + c_ * sinSigma * (cos2SigmaM + c_ * cosSigma * (-1 + 2 * Sq(cos2SigmaM))));
    const double az = std::atan2(sinAlpha_, -tmp);
    // The longitude is not wrapped: a start of 179 and a change of 2 give 181.
    return GeodesicPoint{Degrees(lat), lon_ + Degrees(bigL), Degrees(az)};
}
