/* A harness plug-in for the program's tests, in plain C against the public header. Its
 * configuration text is a script of blank-separated steps, one per command asked for:
 *   <code>              the command code
 *   6:<name>            run the benchmark <name>
 *   set:<key>=<t>:<v>   a setting record of type <t> for the next apply command (reals and
 *                       integers as numbers, enumerations as the name)
 *   exit:<n>            its verdict on the session (the exit-status export) is <n>
 * When the script ends it answers 0. Every call is written to a log the test reads back. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "harness/quivertide_harness.h"

/* Only symbols marked with this are visible from outside the library; the test looks up the entry,
   the exit status and test_plugin_log. */
#define EXPORT __attribute__((visibility("default")))

/* The log the test reads back through test_plugin_log: at most 65535 characters and a terminator. */
static char gLog[1 << 16];
/* Characters of gLog in use; each new line is written at this offset. */
static size_t gLogUsed;
static char gScript[4096];
/* The unread rest of gScript, or null once the last token has been taken. */
static char* gNext;
/* The name from the last run command; the pointer handed out stays valid until the next run
   command overwrites it. */
static char gArgument[256];
/* Setting records from set: steps, at most 16; gTexts holds each record's key and enumeration
   name, so the pointers in the records stay valid for the session. */
static QtHarnessSetting gRecords[16];
static char gTexts[16][2][128];
/* gRecordCount records have been added, and gRecordNext of them have been handed to the program. */
static int gRecordCount, gRecordNext;
/* The number from the last exit: step, or 0 if there was none. */
static int32_t gVerdict;

static void logLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vsnprintf(gLog + gLogUsed, sizeof gLog - gLogUsed, format, args);
    va_end(args);
    /* A line that does not fit whole is not counted, so the next line is written over it; the
       strict test keeps room for the terminator. */
    if (n > 0 && gLogUsed + (size_t)n < sizeof gLog)
        gLogUsed += (size_t)n;
}

EXPORT const char* test_plugin_log(void) { return gLog; }

static char* nextToken(void)
{
    while (gNext && *gNext == ' ')
        ++gNext;
    if (!gNext || !*gNext)
        return NULL;
    /* Splits the script in place: the blank after the token becomes its terminator, and gNext
       moves past it, or to null when no blank follows. */
    char* token = gNext;
    char* end = strchr(gNext, ' ');
    if (end) {
        *end = 0;
        gNext = end + 1;
    } else {
        gNext = NULL;
    }
    return token;
}

static void addRecord(const char* text)
{
    /* key=type:value */
    const char* equals = strchr(text, '=');
    /* A step without '=' is dropped, and so is a seventeenth record. */
    if (!equals || gRecordCount == 16)
        return;
    QtHarnessSetting* r = &gRecords[gRecordCount];
    /* The key is the text before '=', cut to 127 characters. */
    snprintf(gTexts[gRecordCount][0], sizeof gTexts[0][0], "%.*s", (int)(equals - text), text);
    r->key = gTexts[gRecordCount][0];
    /* atoi stops at the colon, so for "Detail=1:4" the type is 1 and the value text is "4". */
    r->type = atoi(equals + 1);
    const char* value = strchr(equals, ':');
    /* Without a colon the value is empty, so a number reads as 0. */
    value = value ? value + 1 : "";
    if (r->type == QT_HARNESS_TYPE_REAL)
        r->value.real = atof(value);
    else if (r->type == QT_HARNESS_TYPE_ENUM) {
        snprintf(gTexts[gRecordCount][1], sizeof gTexts[0][1], "%s", value);
        r->value.name = gTexts[gRecordCount][1];
    } else
        r->value.integer = atoi(value);
    ++gRecordCount;
}

static int32_t nextCommand(const char** argument)
{
    for (;;) {
        char* token = nextToken();
        if (!token) {
            /* Once the script is used up, it answers 0 each time it is asked. */
            logLine("command 0\n");
            return 0;
        }
        /* set: and exit: steps are taken up without answering, so they act on the command that
           follows them. */
        if (!strncmp(token, "set:", 4)) {
            addRecord(token + 4);
            continue;
        }
        if (!strncmp(token, "exit:", 5)) {
            gVerdict = atoi(token + 5);
            continue;
        }
        /* For "6:Forest" atoi reads 6, and the text after the colon becomes the run's argument;
           other commands leave argument untouched. */
        int code = atoi(token);
        logLine("command %d\n", code);
        if (code == QT_HARNESS_RUN) {
            const char* colon = strchr(token, ':');
            snprintf(gArgument, sizeof gArgument, "%s", colon ? colon + 1 : "");
            *argument = gArgument;
        }
        return code;
    }
}

static const QtHarnessSetting* nextSetting(void)
{
    /* Hands out the records in the order they were set, each once, then null. */
    return gRecordNext < gRecordCount ? &gRecords[gRecordNext++] : NULL;
}

static void describeSetting(const QtHarnessDescription* d)
{
    if (d->type == QT_HARNESS_TYPE_REAL)
        logLine("describe %d %s %s %g %g %d\n", d->type, d->key, d->value_name ? d->value_name : "-", d->minimum.real,
                d->maximum.real, d->ranged);
    else
        logLine("describe %d %s %s %d %d %d\n", d->type, d->key, d->value_name ? d->value_name : "-", d->minimum.integer,
                d->maximum.integer, d->ranged);
}

static void logValue(const char* what, const char* key, int32_t type, const void* value)
{
    if (type == QT_HARNESS_TYPE_ENUM)
        logLine("%s %s %d %s\n", what, key, type, (const char*)value);
    else if (type == QT_HARNESS_TYPE_REAL)
        logLine("%s %s %d %g\n", what, key, type, *(const double*)value);
    else
        logLine("%s %s %d %d\n", what, key, type, *(const int32_t*)value);
}

static void reportSetting(const char* key, int32_t type, const void* value) { logValue("setting", key, type, value); }
static void reportBenchmark(const char* name) { logLine("benchmark %s\n", name); }
static void reportResult(const char* name, int32_t type, const void* value) { logValue("result", name, type, value); }
static void measurementBegan(int32_t value) { logLine("begin %d\n", value); }
static void frame(double time) { logLine("frame %g\n", time); }
static void measurementEnded(void) { logLine("end\n"); }

/* The first word gives the table's size; every function is filled in except the last, which is
   left null. */
static QtHarnessTable gTable = {sizeof(QtHarnessTable), nextCommand, nextSetting, describeSetting, reportSetting,
                                reportBenchmark, reportResult, measurementBegan, frame, measurementEnded, NULL};

EXPORT QtHarnessTable* sashPluginInit(const char* configuration, int32_t* error, QtHarnessVersion interfaceVersion,
                                      QtHarnessVersion tableVersion)
{
    /* All state is reset, so the library can be initialised again within one process and start
       with a fresh log and script. */
    gLogUsed = 0;
    gLog[0] = 0;
    gRecordCount = gRecordNext = 0;
    gVerdict = 0;
    /* The configuration is copied because tokenising writes terminators into the script; a longer
       one is cut to 4095 characters. */
    snprintf(gScript, sizeof gScript, "%s", configuration);
    gNext = gScript;
    logLine("init %s versions %u.%u %u.%u\n", configuration, interfaceVersion.major, interfaceVersion.minor,
            tableVersion.major, tableVersion.minor);
    *error = 0;
    return &gTable;
}

EXPORT int32_t sashPluginExitStatus(void)
{
    /* Logged before returning, so the test can see that the program asked for the verdict. */
    logLine("verdict %d\n", gVerdict);
    return gVerdict;
}
