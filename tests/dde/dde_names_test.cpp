#include <gtest/gtest.h>

#include <string>

#include "dde_names.h"
#include "dde_service_name.h"

namespace {

struct ServiceCase {
    const char* path;
    const char* service;
};

TEST(DdeServiceName, IsTheFileNameCutBeforeItsFirstDot)
{
    const ServiceCase cases[] = {
        {"/usr/local/bin/Avistrel", "Avistrel"},
        {"Avistrel", "Avistrel"},
        {"/opt/avistrel/Avistrel.exe", "Avistrel"},
        {"/opt/Avistrel.tar.gz", "Avistrel"},
        {"/opt/v1.2/Avistrel", "Avistrel"}, // dots in the directory do not count
        {"/home/op/.Avistrel", ""},
        {"/usr/bin/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DdeServiceName(c.path), c.service) << c.path;
}

struct BusCase {
    std::string service;
    std::string bus;
};

TEST(DdeBusName, IsDdeAndTheServiceNameAsOneValidElement)
{
    const BusCase cases[] = {
        {"Avistrel", "dde.Avistrel"},
        {"avi-strel_2", "dde.avi-strel_2"},
        {"Avi strel", "dde.Avi_strel"},
        {"Avi\xB0strel", "dde.Avi_strel"},       // one byte, one "_"
        {"Avi\xC3\xA9strel", "dde.Avi__strel"}, // UTF-8 bytes each become "_"
        {"7zip", "dde._7zip"},                   // an element may not begin with a digit
        {"", "dde._"},                           // nor be empty
    };
    for (const auto& c : cases)
        EXPECT_EQ(DdeBusName(c.service), c.bus) << c.service;
}

TEST(DdeBusName, StaysWithinTheBusLimitOf255Characters)
{
    EXPECT_EQ(DdeBusName(std::string(300, 'A')), "dde." + std::string(251, 'A'));
    EXPECT_EQ(DdeBusName("9" + std::string(300, 'A')).size(), 255u);
}

TEST(DdeTopicPath, MatchesTheTopicInAnyLetterCaseOnly)
{
    for (const char* path : {"/VOK_DATA", "/vok_data", "/Vok_Data", "/vOK_dATA"})
        EXPECT_TRUE(IsDdeTopicPath(path)) << path;
    for (const char* path : {"/", "", "VOK_DATA", "/VOK_DATA/", "/VOK_DATA/x", "/VOK_DAT", "/VOK_DATA2", "/VOK-DATA",
                             "/x/VOK_DATA"})
        EXPECT_FALSE(IsDdeTopicPath(path)) << path;
}

} // namespace
