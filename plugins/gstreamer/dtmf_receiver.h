// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// dtmfreceiver: the GStreamer element of the dtmf library.
#ifndef DTMF_GST_RECEIVER_H
#define DTMF_GST_RECEIVER_H

#include <gst/audio/gstaudiofilter.h>
#include <gst/gst.h>

G_BEGIN_DECLS

typedef struct _GstDtmfReceiver GstDtmfReceiver;
typedef struct _GstDtmfReceiverClass {
    GstAudioFilterClass parent_class;
} GstDtmfReceiverClass;

GType gst_dtmf_receiver_get_type(void);
#define GST_TYPE_DTMF_RECEIVER (gst_dtmf_receiver_get_type())
#define GST_DTMF_RECEIVER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), GST_TYPE_DTMF_RECEIVER, GstDtmfReceiver))

G_END_DECLS

#endif
