/* The pages' compressed bytes, linked into the executable as read-only data. */
    .section .rodata
    .global zq_asset_blob
    .type zq_asset_blob, @object
    .balign 16
zq_asset_blob:
    .incbin ZQ_ASSET_BLOB_PATH
    .byte 0
    .section .note.GNU-stack,"",@progbits
