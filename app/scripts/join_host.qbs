# Creates a Stop at 9 party for join_by_code.sh and waits for the guest started with --join.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active CreatePartyButton 15
click CreatePartyButton
expect-text PartyNametext "^[A-Z0-9]{6}$" 15
save-text PartyNametext party_code.txt
expect-active Game_play_screen 90
expect-text Player_2_NameText ^Bob$
quit
