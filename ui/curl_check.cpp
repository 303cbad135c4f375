/*
 * Runs CurlVersionProblem on a thread that deletes itself when done. The two sides share the
 * result through a string they both hold. A non-empty result goes to done through a connection
 * tied to owner, so it runs on owner's thread.
 */
#include "curl_check.h"

#include <QThread>

#include <memory>

#include "curl_fetch.h"

void CheckCurlVersion(QObject* owner, std::function<void(const std::string& problem)> done)
{
    auto problem = std::make_shared<std::string>();
    QThread* worker = QThread::create([problem] { *problem = CurlVersionProblem(); });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(worker, &QThread::finished, owner, [problem, done = std::move(done)] {
        if (!problem->empty())
            done(*problem);
    });
    worker->start();
}
