-- The guests share one account and are told apart by their session's address: what one guest
-- gave up on or was hinted is kept at that place. A player's own help is at the place ''.
ALTER TABLE tri_help ADD COLUMN place TEXT NOT NULL DEFAULT '';
ALTER TABLE tri_help DROP CONSTRAINT tri_help_pkey;
ALTER TABLE tri_help ADD PRIMARY KEY (tri_id, guesser, place);
