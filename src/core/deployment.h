/*
 * Defines the deployment record, its mapping to a document, and the codec that writes an appraiser
 * type as a string. The list of appraisers and the data for them are independent: adding an
 * appraiser sets no data, and setting data adds no appraiser.
 */
#pragma once

#include "core/ima/approval.h"
#include "core/kalvo/data.h"
#include "core/object_id.h"
#include "document/record.h"

#include <optional>
#include <vector>

namespace mirkel_core {

// The codec casts between these values and positions in `appraiser_tags`, so both must keep the
// same order, counted from zero.
enum class AppraiserType { IMA, Kalvo, Test };

/// One image version on one server, with what an appraiser needs to check that server.
struct Deployment {
    ObjectId _id;
    ObjectId image_version;
    /// DER, and never parsed here.
    support::Bytes ca_certificate;
    std::vector<AppraiserType> appraisers{};
    std::optional<ImaData> ima_data{};
    std::optional<KalvoData> kalvo_data{};

    void set_ima_data(ImaApprovalList approval_list) { ima_data = ImaData{std::move(approval_list)}; }
    void set_kalvo_data(KalvoData data) { kalvo_data = std::move(data); }
    // Appends without looking for duplicates, whereas the setters above replace what was there.
    void add_appraiser(AppraiserType appraiser) { appraisers.push_back(appraiser); }

    static auto describe() {
        using namespace document;
        return record("Deployment", required("_id", &Deployment::_id),
                      required("image_version", &Deployment::image_version),
                      required("ca_certificate", &Deployment::ca_certificate),
                      required("appraisers", &Deployment::appraisers), optional("ima_data", &Deployment::ima_data),
                      optional("kalvo_data", &Deployment::kalvo_data))
            .refusing_unknown_keys();
    }
};

} // namespace mirkel_core

template <>
struct document::Codec<mirkel_core::AppraiserType> {
    static mirkel_core::AppraiserType decode(const Value& value);
    static Value encode(mirkel_core::AppraiserType type);
};
